#pragma once
// takeScreenShot: keyboard helpers. G or F10 takes a screenshot at three times the screen size,
// named "ScreenShot-" + resolution + "-" + "number" + ".png", and counts "number" on; R freezes
// game time and T resumes it (checked in that order, so R and T together leave it running).
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class takeScreenShot : public platform::Behaviour {
  public:
    static constexpr int kSuperSize = 3;

    std::string resolution;  // the screen size of the last screenshot, such as 1920X1080

    static void reflect(platform::Reflect<takeScreenShot>& r);

    void update() override;

    // "ScreenShot-1280X720-0.png" for resolution "1280X720" and number 0.
    static std::string fileName(const std::string& resolution, int32_t number);
};

}  // namespace game
