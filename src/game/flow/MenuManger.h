#pragma once
// MenuManger: the mission menu. Its pages, the mission start (a background load of scene number
// "MissionSelected" + 5 under the loading panel), the sound and music toggles and their icons, the
// purchase that removes adverts for in-game cash, the clear-save confirmation and the outside links.
#include <memory>
#include <vector>

#include "game/flow/Menu.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"

namespace game {

class MenuManger : public platform::Behaviour {
  public:
    // Mission index k plays scene number k + kMissionSceneOffset.
    static constexpr int kMissionSceneOffset = 5;
    // The price of removing adverts; the balance must be above it.
    static constexpr int32_t kRemoveAdsPrice = 2000;

    std::vector<platform::Ref<Menu>> Menus;
    platform::Ref<Menu> Loading;
    platform::Ref<platform::Texture> TextureForPost;
    // The mission load started by LoadLevel; followed by LoadingPercentage.
    static inline std::shared_ptr<platform::AsyncOperation> async2;
    platform::Ref<Menu> CurrentMenu;
    platform::Ref<Menu> PreviousMenu;
    platform::Ref<Menu> Store;
    platform::Ref<platform::Image> SoundImage;
    platform::Ref<platform::Image> MusicImg;
    platform::Ref<platform::GameObject> RemoveAdsButton;

    static void reflect(platform::Reflect<MenuManger>& r);

    void start() override;
    // Follows "vol" and "Music" with the icons and the listener volume.
    void update() override;

    void ShowMenu(platform::Ref<Menu> menu);
    void Showothermenu(platform::Ref<Menu> menu);
    void othermenuopen(platform::Ref<Menu> menu);
    void OtherMenu(platform::Ref<Menu> othermenu);
    void LoadMenubyIndex(int32_t index);
    void StartMission();
    void LoadLevel();
    void WeaponStore();
    void Load_Level1();
    void Sound();
    void Music();
    void Remove_Ads();
    void ClearSaveOk();
    void Quit();
    void MoreApps();
    void Twitter();
    void Facebook();
    void HelpButton();
    void BackToHome();
};

}  // namespace game
