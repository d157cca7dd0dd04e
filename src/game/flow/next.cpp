/*
 * Schedules one jump to a fixed index, so reordering the scene list changes where it lands.
 */
#include "game/flow/next.h"

#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void next::reflect(Reflect<next>& r) {
    r.op("loadnew", &next::loadnew);
}

void next::start() {
    invoke(&next::loadnew, 1.0f);
}

void next::loadnew() {
    SceneManager::loadScene(1);
}

}  // namespace game
