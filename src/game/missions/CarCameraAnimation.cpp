/*
 * Slows the game, picks a subject by tag and schedules the hand-back. Each update then shifts the
 * camera sideways and turns it to the subject. GoBackToOriginalCamera restores normal time and
 * sound, and may report a loss.
 */
#include "game/missions/CarCameraAnimation.h"

#include "game/common/MissionRules.h"
#include "game/flow/GameManager.h"
#include "game/missions/CutScene.h"
#include "platform/core/Time.h"

namespace game {

using namespace platform;

void CarCameraAnimation::reflect(Reflect<CarCameraAnimation>& r) {
    r.field("player", &CarCameraAnimation::player)
        .field("blowEffect", &CarCameraAnimation::blowEffect)
        .field("allAudioSources", &CarCameraAnimation::allAudioSources)
        .op("GoBackToOriginalCamera", &CarCameraAnimation::GoBackToOriginalCamera)
        .needsTagged("Player", "", "the crash camera's blast is placed on the player",
                     {.onlyIn = scenesWhere({&MissionRules::crashCameraBlast})})
        .needsField("blowEffect", "the crash camera shows the blast",
                    {.onlyIn = scenesWhere({&MissionRules::crashCameraBlast})});
}

void CarCameraAnimation::start() {
    holdSlowMotion();
    const MissionRules& rules = missionRules();
    float delay = kDuration;
    if (rules.crashCameraOnBarrel) {
        player = findWithTag("Remove");
        delay = kBarrelDuration;
    } else {
        player = findWithTag("Player");
    }
    // The delay counts game time: at time scale 0.1, 1.2 s lasts about 12 s for the viewer and 6 s
    // about 60 s.
    invoke(&CarCameraAnimation::GoBackToOriginalCamera, delay);
    if (rules.crashCameraBlast) {
        // The effect takes the subject's position but the camera's rotation, and is then parented
        // so that it moves with the subject.
        GameObject& blow = instantiate(blowEffect, player->transform().position(), transform().rotation());
        blow.transform().setParent(&player->transform());
    }
}

void CarCameraAnimation::update() {
    holdSlowMotion();
    // The step follows the camera's own right axis, which lookAt turns again each frame, so the
    // path bends around the subject.
    transform().translate(Vector3::right() * Time::smoothDeltaTime(), Space::Self);
    // Without a subject (no shot barrel found) the camera only drifts.
    if (player) transform().lookAt(player->transform().position());
}

void CarCameraAnimation::lateUpdate() {
    if (!handedBack_) holdSlowMotion();
}

void CarCameraAnimation::GoBackToOriginalCamera() {
    // Set before time is restored, because lateUpdate may still run this frame and would slow the
    // game again.
    handedBack_ = true;
    destroy(gameObject());
    endSlowMotion();
    // The police collision silenced the scene; everything is heard again.
    allAudioSources.clear();
    for (AudioSource* source : findObjectsOfType<AudioSource>()) {
        allAudioSources.emplace_back(source);
        source->setEnabled(true);
    }
    // The police caught the player: lost, also after a clear.
    if (missionRules().crashCameraLoses) GameManager::lose("arrested");
}

}  // namespace game
