#include "game/missions/AnimatedCamera.h"

#include "game/missions/CutScene.h"

namespace game {

using namespace platform;

void AnimatedCamera::reflect(Reflect<AnimatedCamera>& r) {
    r.op("GoBackToOriginalCamera", &AnimatedCamera::GoBackToOriginalCamera);
}

void AnimatedCamera::start() {
    invoke(&AnimatedCamera::GoBackToOriginalCamera, kDuration);
}

void AnimatedCamera::update() {
    holdSlowMotion();
}

void AnimatedCamera::lateUpdate() {
    if (!handedBack_) holdSlowMotion();
}

void AnimatedCamera::GoBackToOriginalCamera() {
    handedBack_ = true;
    // The camera goes whatever the hand-back finds: a removed player only skips its own steps.
    destroy(gameObject());
    endSlowMotion();
}

}  // namespace game
