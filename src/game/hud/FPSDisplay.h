#pragma once
// FPSDisplay: a frame-time read-out in the top-left corner, drawn in the immediate-mode pass: the
// smoothed frame time in milliseconds and the frames per second it makes, such as
// "16.7 ms (60 fps)". The average weighs the newest frame 0.1.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class FPSDisplay : public platform::Behaviour {
  public:
    static constexpr float kWeight = 0.1f;

    float deltaTime = 0.0f;  // smoothed frame time, seconds

    static void reflect(platform::Reflect<FPSDisplay>& r);

    void update() override;
    void onGui(platform::Gui& gui) override;

    // The text for a smoothed frame time; a time of 0 (nothing measured, or only frozen frames)
    // reads "0.0 ms (0 fps)" instead of dividing by zero.
    static std::string reading(float deltaTime);
};

}  // namespace game
