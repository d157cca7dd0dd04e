/*
 * Loads scene 0 on the player's first entry; loading_ is set before the request and never cleared
 * here.
 */
#include "game/camera/ResetScene.h"

#include "platform/core/GameObject.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void ResetScene::reflect(Reflect<ResetScene>&) {}

void ResetScene::onTriggerEnter(Collider& other) {
    if (loading_ || !other.gameObject().compareTag("Player")) return;
    loading_ = true;
    SceneManager::loadScene(0);
}

}  // namespace game
