/*
 * Derives speed from the change in position between steps, compares it with two thresholds and
 * passes the results to the animator. onEnable() sets the starting position that update() measures
 * from.
 */
#include "kits/people/CharacterMovement.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace kits {

using namespace platform;

void CharacterMovement::reflect(Reflect<CharacterMovement>& r) {
    r.field("moveThreshold", &CharacterMovement::moveThreshold)
        .field("runThreshold", &CharacterMovement::runThreshold)
        .field("speed", &CharacterMovement::speed)
        .field("moving", &CharacterMovement::moving)
        .field("running", &CharacterMovement::running)
        .field("animator", &CharacterMovement::animator)
        .field("walkParameter", &CharacterMovement::walkParameter)
        .field("runParameter", &CharacterMovement::runParameter);
}

void CharacterMovement::awake() {
    if (!animator) animator = getComponent<Animator>();
}

void CharacterMovement::onEnable() {
    // Distance covered while switched off must not count as one huge step.
    last_ = transform().position();
}

void CharacterMovement::update() {
    const float dt = Time::deltaTime();
    const Vector3 here = transform().position();
    // Returns before last_ is updated, so movement during a paused frame counts in the next
    // running step.
    if (dt <= 0.0f) return;
    const Vector3 d = here - last_;
    last_ = here;
    // Height is ignored, so falling is not walking. 0.05 units in 0.02 s gives 2.5: moving, but
    // not running at the default thresholds.
    speed = Vector3{d.x, 0.0f, d.z}.magnitude() / dt;
    moving = speed > moveThreshold;
    running = speed > runThreshold;
    applyToAnimator();
}

void CharacterMovement::onDisable() {
    speed = 0.0f;
    moving = false;
    running = false;
    applyToAnimator();
}

void CharacterMovement::applyToAnimator() {
    Animator* a = animator.get();
    if (!a) return;
    if (!walkParameter.empty()) a->setBool(walkParameter, moving);
    if (!runParameter.empty()) a->setBool(runParameter, running);
}

}  // namespace kits
