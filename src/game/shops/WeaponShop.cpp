/*
 * Takes the player from the city into the store scene, guarded by one flag that start() arms and
 * the first accepted contact clears.
 */
#include "game/shops/WeaponShop.h"

#include "game/flow/ProgressKeys.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void WeaponShop::reflect(Reflect<WeaponShop>& r) {
    r.field("oneTime", &WeaponShop::oneTime);
}

void WeaponShop::start() {
    oneTime = true;
}

void WeaponShop::onTriggerStay(Collider& other) {
    if (!other.compareTag("Player") || !oneTime) return;
    // Progress of 2 or more is kept, so a later visit cannot lower it.
    if (keys::LevelsCleared.get() <= 1) keys::LevelsCleared.set(kUnlocksMission);
    SceneManager::loadScene("WeaponStore");
    oneTime = false;
}

}  // namespace game
