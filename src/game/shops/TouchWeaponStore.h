#pragma once
// TouchWeaponStore: the weapon store controller. Leaving the store (LoadLevel) opens the loading
// panel, selects mission 3 and loads the mission menu in the background; LoadingPercentage3 follows
// that load through `async_Weapn`.
#include <memory>

#include "game/flow/Menu.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneManager.h"

namespace game {

class TouchWeaponStore : public platform::Behaviour {
  public:
    // The mission the menu highlights after a visit to the store.
    static constexpr int32_t kMissionAfterStore = 3;

    platform::Ref<Menu> LoadingMenu;
    std::shared_ptr<platform::AsyncOperation> async_Weapn;  // empty until LoadLevel runs

    static void reflect(platform::Reflect<TouchWeaponStore>& r);

    void LoadLevel();
};

}  // namespace game
