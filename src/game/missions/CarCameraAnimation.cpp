#include "game/missions/CarCameraAnimation.h"

#include "game/flow/GameManager.h"
#include "game/missions/CutScene.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void CarCameraAnimation::reflect(Reflect<CarCameraAnimation>& r) {
    r.field("player", &CarCameraAnimation::player)
        .field("blowEffect", &CarCameraAnimation::blowEffect)
        .field("allAudioSources", &CarCameraAnimation::allAudioSources)
        .op("GoBackToOriginalCamera", &CarCameraAnimation::GoBackToOriginalCamera)
        .needsTagged("Player", "", "the crash camera's blast is placed on the player", {.onlyIn = {"Level6"}})
        .needsField("blowEffect", "the crash camera shows the blast", {.onlyIn = {"Level6"}});
}

void CarCameraAnimation::start() {
    holdSlowMotion();
    const std::string& scene = SceneManager::activeSceneName();
    float delay = kDuration;
    if (scene == "Level7") {
        player = findWithTag("Remove");
        delay = kBarrelDuration;
    } else {
        player = findWithTag("Player");
    }
    invoke(&CarCameraAnimation::GoBackToOriginalCamera, delay);
    if (scene == "Level6") {
        GameObject& blow = instantiate(blowEffect, player->transform().position(), transform().rotation());
        blow.transform().setParent(&player->transform());
    }
}

void CarCameraAnimation::update() {
    holdSlowMotion();
    transform().translate(Vector3::right() * Time::smoothDeltaTime(), Space::Self);
    // Without a subject (no shot barrel found) the camera only drifts.
    if (player) transform().lookAt(player->transform().position());
}

void CarCameraAnimation::lateUpdate() {
    if (!handedBack_) holdSlowMotion();
}

void CarCameraAnimation::GoBackToOriginalCamera() {
    handedBack_ = true;
    destroy(gameObject());
    endSlowMotion();
    // The police collision silenced the scene; everything is heard again.
    allAudioSources.clear();
    for (AudioSource* source : findObjectsOfType<AudioSource>()) {
        allAudioSources.emplace_back(source);
        source->setEnabled(true);
    }
    const std::string& scene = SceneManager::activeSceneName();
    // The police caught the player: lost, also after a clear.
    if (scene == "Level6" || scene == "Level8") GameManager::lose("arrested");
}

}  // namespace game
