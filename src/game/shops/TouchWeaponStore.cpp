#include "game/shops/TouchWeaponStore.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void TouchWeaponStore::reflect(Reflect<TouchWeaponStore>& r) {
    // The load handle is listed but cannot be set from content; a copy of the store starts without one.
    r.field("LoadingMenu", &TouchWeaponStore::LoadingMenu)
        .field("async_Weapn", &TouchWeaponStore::async_Weapn)
        .op("LoadLevel", &TouchWeaponStore::LoadLevel);
}

void TouchWeaponStore::LoadLevel() {
    LoadingMenu->setIsOpen(true);
    keys::MissionSelected.set(kMissionAfterStore);
    async_Weapn = SceneManager::loadSceneAsync("Menu");
}

}  // namespace game
