/*
 * Schedules one delayed load at start and keeps its handle in a static, so it can be followed
 * without a component instance.
 */
#include "game/flow/TaptoContinue.h"

namespace game {

using namespace platform;

void TaptoContinue::reflect(Reflect<TaptoContinue>& r) {
    r.op("LoadMenu", &TaptoContinue::LoadMenu).statics("async1", &TaptoContinue::async1, nullptr);
}

void TaptoContinue::start() {
    invoke(&TaptoContinue::LoadMenu, 5.0f);
}

void TaptoContinue::LoadMenu() {
    async1 = SceneManager::loadSceneAsync(SceneManager::activeSceneIndex() + 1);
}

}  // namespace game
