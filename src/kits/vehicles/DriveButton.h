#pragma once
// DriveButton: an on-screen drive control (gas, reverse, brake, steer left or right, boost) on a
// UI element. While a finger, or the pointer's primary button, is down inside the element's
// rectangle, it holds one input of its vehicle at `value` every frame; when let go, or when the
// control is hidden or switched off, it returns that input to 0 (boost off), unless something
// else has set it to another value meanwhile (another control, the keyboard, code).
#include "kits/vehicles/VehicleController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

enum class DriveInput { Throttle, Brake, Steering, Boost };

class DriveButton : public platform::Behaviour {
  public:
    platform::Ref<VehicleController> vehicle;
    DriveInput input = DriveInput::Throttle;
    float value = 1.0f;    // what the control holds (throttle -1..1, brake 0..1, steering -1..1)
    bool pressed = false;  // held down in the last frame

    static void reflect(platform::Reflect<DriveButton>& r);
    static void registerTypes(platform::Registry& registry);

    void update() override;
    void onDisable() override;

  private:
    // Whether a live touch or the held pointer lies inside the element's rectangle.
    bool touched() const;
    float current() const;
    void set(float v);
    void letGo();
    float written_ = 0.0f;  // the input as this control last set it
};

}  // namespace kits
