#pragma once
// Reticle: what game code tells a front end that draws a crosshair over the view (the desktop):
// aim(locked) in every frame the player aims through the view's centre (`locked`: a target is
// locked), hit() for every shot that hit something it damages. Nothing of the game reads it back;
// headless, the render service keeps the last reports (see RenderService::ReticleReport).
namespace platform {

class Reticle {
  public:
    static void aim(bool locked);
    static void hit();
};

}  // namespace platform
