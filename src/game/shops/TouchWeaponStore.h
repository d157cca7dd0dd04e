#pragma once
// TouchWeaponStore: the weapon store controller. Taps cast through the main camera onto the four
// tagged weapon models select an owned weapon or open the buy panel of one not owned; a purchase
// opens the weapon's magazine packs. Everything is paid with "Cash" and written to the weapon keys.
// Leaving the store (LoadLevel) opens the loading panel, selects mission 3 and loads the mission
// menu in the background; LoadingPercentage3 follows that load through `async_Weapn`.
#include <array>
#include <memory>

#include "game/common/Guns.h"
#include "game/flow/LoadingPercentage.h"
#include "game/flow/Menu.h"
#include "game/shops/ShopRules.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"

namespace game {

// One weapon of the store: its buy button and price, and its four magazine packs.
struct Weapon_Specs {
    platform::Ref<platform::GameObject> BuyWeaponBtn;
    int32_t WeaponWorth = kPriceUnset;
    platform::Ref<platform::Text> Weapon_WorthText;
    int32_t Mag0_Worth = kPriceUnset;
    platform::Ref<platform::Text> Mag0_text;
    platform::Ref<platform::GameObject> Mag0Btn;
    int32_t Mag1_Worth = kPriceUnset;
    platform::Ref<platform::Text> Mag1_Text;
    platform::Ref<platform::GameObject> Mag1Btn;
    int32_t Mag2_Worth = kPriceUnset;
    platform::Ref<platform::Text> Mag2_Text;
    platform::Ref<platform::GameObject> Mag2Btn;
    int32_t Mag3_Worth = kPriceUnset;
    platform::Ref<platform::Text> Mag3_Text;
    platform::Ref<platform::GameObject> Mag3Btn;

    static void reflect(platform::Reflect<Weapon_Specs>& r);
    bool operator==(const Weapon_Specs&) const = default;

    // The price of magazine pack 0..3.
    int32_t magWorth(int pack) const;
};

class TouchWeaponStore : public platform::Behaviour {
  public:
    // The mission the menu highlights after a visit to the store.
    static constexpr int32_t kMissionAfterStore = 3;
    // Cash a fresh install starts the store with.
    static constexpr int32_t kStartingCash = 200;
    // Taps reach models up to this distance from the camera.
    static constexpr float kTapDistance = 200.0f;
    // How long the not-enough-cash message shows, in seconds of game time.
    static constexpr float kMessageSeconds = 10.0f;
    static constexpr int kWeapons = kGunCount;  // weapon w is gun w - 1
    static constexpr int kPacks = 4;

    platform::Ref<Menu> LoadingMenu;
    std::shared_ptr<platform::AsyncOperation> async_Weapn;  // empty until LoadLevel runs
    Weapon_Specs Weapon1;
    Weapon_Specs Weapon2;
    Weapon_Specs Weapon3;
    Weapon_Specs Weapon4;
    platform::Ref<Menu> Weapon1Menu;
    platform::Ref<Menu> Weapon2Menu;
    platform::Ref<Menu> Weapon3Menu;
    platform::Ref<Menu> Weapon4Menu;
    platform::Ref<Menu> Weapon1Selected;
    platform::Ref<Menu> Weapon2Selected;
    platform::Ref<Menu> Weapon3Selected;
    platform::Ref<Menu> Weapon4Selected;
    platform::Ref<Menu> Weapn1MagazineMenu;
    platform::Ref<Menu> Weapn2MagazineMenu;
    platform::Ref<Menu> Weapn3MagazineMenu;
    platform::Ref<Menu> Weapn4MagazineMenu;
    platform::Ref<platform::GameObject> messageText;

    static void reflect(platform::Reflect<TouchWeaponStore>& r);

    void start() override;
    // Tap handling on the weapon models.
    void update() override;

    void Initialize();
    void OpenMenu(platform::Ref<Menu> myMenu);
    void CloseMenu(platform::Ref<Menu> myMenu);
    // Shows the not-enough-cash message for 10 seconds; callers start it at once.
    platform::Routine NotEnoughCash();
    void BuyWeapon1();
    void BuyWeapon2();
    void BuyWeapon3();
    void BuyWeapon4();
    void Wp1Mg0Btn();
    void Wp1Mg1Btn();
    void Wp1Mg2Btn();
    void Wp1Mg3Btn();
    void Wp2Mg0Btn();
    void Wp2Mg1Btn();
    void Wp2Mg2Btn();
    void Wp2Mg3Btn();
    void Wp3Mg0Btn();
    void Wp3Mg1Btn();
    void Wp3Mg2Btn();
    void Wp3Mg3Btn();
    void Wp4Mg0Btn();
    void Wp4Mg1Btn();
    void Wp4Mg2Btn();
    void Wp4Mg3Btn();
    void LoadLevel();

    // Magazines added by pack 0..3.
    static constexpr int32_t magazinesInPack(int pack) { return 3 * (pack + 1); }

  private:
    // Weapon number 1..4 to its record and panels.
    const Weapon_Specs& specs(int weapon) const;
    platform::Ref<Menu>& buyMenu(int weapon);
    platform::Ref<Menu>& selectedMark(int weapon);
    platform::Ref<Menu>& magazineMenu(int weapon);

    void tapWeapon(int weapon);
    void buyWeapon(int weapon);
    void buyMagazines(int weapon, int pack);
};

// The loading display of leaving the store: it follows `Wstore`'s load of the mission menu.
class LoadingPercentage3 : public LoadingDisplay {
  public:
    platform::Ref<TouchWeaponStore> Wstore;

    static void reflect(platform::Reflect<LoadingPercentage3>& r);

  protected:
    const platform::AsyncOperation* followed() const override;
};

}  // namespace game
