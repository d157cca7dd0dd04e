#pragma once
// CharacterMovement: keeps a character's locomotion state in step with how fast its object moves
// (whatever moves it: a walking agent, a controller, root motion).
//
// Each per-frame step with game time running, the horizontal distance the object moved since the
// last step is divided by deltaTime into `speed`; `moving` is speed > `moveThreshold` and
// `running` is speed > `runThreshold`. Switching the component off stops it measuring and clears
// `moving` and `running`, so a switched-off character reads as standing.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector3.h"

namespace kits {

class CharacterMovement : public platform::Behaviour {
  public:
    float moveThreshold = 0.1f;  // units per second
    float runThreshold = 3.0f;
    float speed = 0.0f;
    bool moving = false;
    bool running = false;

    static void reflect(platform::Reflect<CharacterMovement>& r);

    void onEnable() override;
    void update() override;
    void onDisable() override;

  private:
    platform::Vector3 last_;
};

}  // namespace kits
