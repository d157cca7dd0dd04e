/*
 * Answers the home screen's buttons: three of them load another scene by its fixed name, and two
 * flip a stored 0/1 setting through toggleSetting. No volume is changed at that moment.
 */
#include "game/flow/HomeController.h"

#include "game/flow/ProgressKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void HomeController::reflect(Reflect<HomeController>& r) {
    r.op("OnclickPlaybtn", &HomeController::OnclickPlaybtn)
        .op("WeaponStore", &HomeController::WeaponStore)
        .op("backtomainhome", &HomeController::backtomainhome)
        .op("Sound", &HomeController::Sound)
        .op("Music", &HomeController::Music);
}

void HomeController::start() {
    AudioListener::setPause(false);
}

void HomeController::OnclickPlaybtn() {
    SceneManager::loadScene("menu");
}

void HomeController::WeaponStore() {
    SceneManager::loadScene("WeaponStore");
}

void HomeController::backtomainhome() {
    SceneManager::loadScene("SampleScene");
}

void HomeController::Sound() {
    // Only the key changes here. MenuManger::update reads it each frame and sets the listener
    // volume from it.
    toggleSetting(keys::vol);
}

void HomeController::Music() {
    toggleSetting(keys::Music);
}

}  // namespace game
