#include "game/shops/TouchWeaponStore.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void TouchWeaponStore::reflect(Reflect<TouchWeaponStore>& r) {
    r.field("LoadingMenu", &TouchWeaponStore::LoadingMenu).op("LoadLevel", &TouchWeaponStore::LoadLevel);
}

void TouchWeaponStore::LoadLevel() {
    LoadingMenu->setIsOpen(true);
    keys::MissionSelected.set(kMissionAfterStore);
    async_Weapn = SceneManager::loadSceneAsync("Menu");
}

}  // namespace game
