/*
 * Shared helpers for components and global time: holdSlowMotion is meant to be repeated every
 * frame, endSlowMotion to be called once at the end.
 */
#include "game/missions/CutScene.h"

#include "game/missions/LastKillTarget.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"

namespace game {

using namespace platform;

void setAnimatorBool(const Ref<GameObject>& object, std::string_view parameter, bool value) {
    object->requireComponent<Animator>().setBool(parameter, value);
}

void setAudioSourceOn(const Ref<GameObject>& object, bool on) {
    object->requireComponent<AudioSource>().setEnabled(on);
}

void holdSlowMotion() {
    Time::setTimeScale(kSlowMotionScale);
    // The step shrinks with the time scale, 0.1 * 0.02 = 0.002 s, so physics still steps about 50
    // times per real second.
    Time::setFixedDeltaTime(kSlowMotionScale * kNormalPhysicsStep);
}

void endSlowMotion() {
    Time::setTimeScale(1.0f);
    Time::setFixedDeltaTime(kNormalPhysicsStep);
    GameObject* player = findWithTag("Player");
    if (!player) return;
    if (auto* hud = player->getComponent<LastKillTarget>()) hud->ActivateMainCamera();
}

}  // namespace game
