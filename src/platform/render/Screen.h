#pragma once
// The screen the game draws on, in pixels (1280x720 headless).
namespace platform {

class Screen {
  public:
    static int width();
    static int height();
};

}  // namespace platform
