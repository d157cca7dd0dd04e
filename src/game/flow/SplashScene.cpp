#include "game/flow/SplashScene.h"

#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void SplashScene::reflect(Reflect<SplashScene>& r) {
    r.op("LoadScene", &SplashScene::LoadScene).op("LoadNext", &SplashScene::LoadNext);
}

void SplashScene::LoadScene() {
    startRoutine(LoadNext());
}

Routine SplashScene::LoadNext() {
    co_await waitSeconds(3.0f);
    // The handle is not kept: nothing follows this load.
    SceneManager::loadSceneAsync(SceneManager::activeSceneIndex() + 1);
}

}  // namespace game
