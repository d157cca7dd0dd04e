/*
 * Sends the player from the home screen into one of the two games, each button loading a scene by
 * its fixed name, once start() has lifted any pause on the audio listener.
 */
#include "game/flow/MainHomecontroller.h"

#include "platform/audio/AudioListener.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void MainHomecontroller::reflect(Reflect<MainHomecontroller>& r) {
    r.op("carGameStart", &MainHomecontroller::carGameStart)
        .op("GangasterGameStart", &MainHomecontroller::GangasterGameStart);
}

void MainHomecontroller::start() {
    AudioListener::setPause(false);
}

void MainHomecontroller::carGameStart() {
    SceneManager::loadScene("MainMenu");
}

void MainHomecontroller::GangasterGameStart() {
    SceneManager::loadScene("SplashScene");
}

}  // namespace game
