#pragma once
// DroneSpecs: one drone of the loadout screen, on the drone's model; the object's name is the
// drone's key in the store. Each of its four specs has one upgrade step, paid with "Coins" and
// "Money" at once, that fills the spec's bar and marks it maxed for good. Short of either, the
// store panel opens. DoneLoadOut confirms the drone as the loadout.
#include <vector>

#include "game/flow/Menu.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

class DroneSpecs : public platform::Behaviour {
  public:
    static constexpr int kSpecs = 4;

    platform::Ref<platform::GameObject> Spec1Btn;
    platform::Ref<platform::GameObject> Spec2Btn;
    platform::Ref<platform::GameObject> Spec3Btn;
    platform::Ref<platform::GameObject> Spec4Btn;
    platform::Ref<platform::GameObject> Sp1TxtMaxed;
    platform::Ref<platform::GameObject> Sp2TxtMaxed;
    platform::Ref<platform::GameObject> Sp3TxtMaxed;
    platform::Ref<platform::GameObject> Sp4TxtMaxed;
    platform::Ref<platform::GameObject> CoinsMoney1;
    platform::Ref<platform::GameObject> CoinsMoney2;
    platform::Ref<platform::GameObject> CoinsMoney3;
    platform::Ref<platform::GameObject> CoinsMoney4;
    platform::Ref<platform::Image> Spec1Bar;
    platform::Ref<platform::Image> Spec2Bar;
    platform::Ref<platform::Image> Spec3Bar;
    platform::Ref<platform::Image> Spec4Bar;
    std::vector<int32_t> Worth1;  // [coins, money]
    std::vector<int32_t> Worth2;
    std::vector<int32_t> Worth3;
    std::vector<int32_t> Worth4;
    platform::Ref<platform::Text> Coins1;
    platform::Ref<platform::Text> Money1;
    platform::Ref<platform::Text> Coins2;
    platform::Ref<platform::Text> Money2;
    platform::Ref<platform::Text> Coins3;
    platform::Ref<platform::Text> Money3;
    platform::Ref<platform::Text> Coins4;
    platform::Ref<platform::Text> Money4;
    int32_t LoadOut = 0;
    platform::Ref<Menu> StoreMenu;
    bool FirstObject = false;

    static void reflect(platform::Reflect<DroneSpecs>& r);

    // Restores the specs' display from the keys and binds the spec buttons.
    void awake() override;

    void Spec1Function();
    void Spec2Function();
    void Spec3Function();
    void Spec4Function();
    void DoneLoadOut();

  private:
    // Spec 1..4 to its parts.
    struct Spec {
        platform::Ref<platform::GameObject>& button;
        platform::Ref<platform::GameObject>& maxed;
        platform::Ref<platform::GameObject>& prices;
        platform::Ref<platform::Image>& bar;
        const std::vector<int32_t>& worth;
        platform::Ref<platform::Text>& coins;
        platform::Ref<platform::Text>& money;
    };
    Spec spec(int n);
    const std::vector<int32_t>& worth(int n) const;
    void showMaxed(Spec& s);
    void buy(int n);
};

}  // namespace game
