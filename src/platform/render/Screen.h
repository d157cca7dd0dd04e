#pragma once
// The screen the game draws on, in pixels (1280x720 headless), and the orientation the game asks
// the device for (recorded headless; the desktop window ignores it).
namespace platform {

enum class ScreenOrientation { AutoRotation, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
  public:
    static int width();
    static int height();
    // Landscape (LandscapeLeft) until the game asks for another.
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation orientation);
};

}  // namespace platform
