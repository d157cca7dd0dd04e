#pragma once
// CharacterMovement: keeps a character's locomotion state in step with how fast its object moves
// (whatever moves it: a walking agent, a controller, root motion).
//
// Each per-frame step with game time running, the horizontal distance the object moved since the
// last step is divided by deltaTime into `speed`; `moving` is speed > `moveThreshold` and
// `running` is speed > `runThreshold`. Switching the component off stops it measuring and clears
// `moving` and `running`, so a switched-off character reads as standing.
// With an Animator (the `animator` field, or the one on the own object), each step also sets its
// bool parameters `walkParameter` = moving and `runParameter` = running (an empty name is left
// alone), and switching off sets both to false. When something else moves the body (a walking
// agent), the animator's applyRootMotion should be off, or the walk would move it twice.
#include <string>

#include "platform/anim/Animator.h"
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
    platform::Ref<platform::Animator> animator;
    std::string walkParameter = "Walk";
    std::string runParameter = "Run";

    static void reflect(platform::Reflect<CharacterMovement>& r);

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

  private:
    void applyToAnimator();
    platform::Vector3 last_;
};

}  // namespace kits
