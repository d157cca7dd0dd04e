// Drone loadout: the first drone owned, the specs restored from the keys, buying at exactly both
// prices and one money short, a maxed spec never paid twice, drones not owned, the loadout, and
// the checks at load. The cash store's four buttons.
#include <gtest/gtest.h>

#include "game/shops/DroneSpecs.h"
#include "game/shops/ShopWorld.h"
#include "game/shops/Store.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;
using game::DroneSpecs;
using shop_support::ShopWorld;

namespace {

// A drone object named `name` whose four specs have the UI under Canvas/<name>/S<n>: Btn, Maxed,
// Prices (with Coins and Money labels) and Bar. Spec n costs [10 n, 100 n].
std::string drone(const std::string& name, bool first, int loadOut, const std::string& worth1 = "[10, 100]") {
    // `name` is the object's name and also part of each UI path, so droneUi must be given the same
    // one. `worth1` is pasted in unchecked, which lets a test hand Spec 1 a malformed price list.
    std::string s = "  - name: " + name + "\n    components:\n      - DroneSpecs:\n";
    const std::string ui = "Canvas/" + name + "/S";
    for (int n = 1; n <= 4; ++n)
        s += "          Spec" + std::to_string(n) + "Btn: " + ui + std::to_string(n) + "/Btn\n";
    for (int n = 1; n <= 4; ++n)
        s += "          Sp" + std::to_string(n) + "TxtMaxed: " + ui + std::to_string(n) + "/Maxed\n";
    for (int n = 1; n <= 4; ++n)
        s += "          CoinsMoney" + std::to_string(n) + ": " + ui + std::to_string(n) + "/Prices\n";
    for (int n = 1; n <= 4; ++n)
        s += "          Spec" + std::to_string(n) + "Bar: " + ui + std::to_string(n) + "/Bar\n";
    // Only the first spec takes the caller's prices; the others follow the formula, so spec 3
    // costs [30, 300].
    for (int n = 1; n <= 4; ++n)
        s += "          Worth" + std::to_string(n) + ": " +
             (n == 1 ? worth1 : "[" + std::to_string(10 * n) + ", " + std::to_string(100 * n) + "]") + "\n";
    // Unlike the groups above, the two labels alternate for each spec, as in the declaration order
    // that ShopTypesTest.cpp lists.
    for (int n = 1; n <= 4; ++n) {
        s += "          Coins" + std::to_string(n) + ": " + ui + std::to_string(n) + "/Prices/Coins\n";
        s += "          Money" + std::to_string(n) + ": " + ui + std::to_string(n) + "/Prices/Money\n";
    }
    s += "          LoadOut: " + std::to_string(loadOut) + "\n          StoreMenu: Canvas/Store\n";
    s += std::string("          FirstObject: ") + (first ? "true" : "false") + "\n";
    return s;
}

std::string droneUi(const std::string& name) {
    // The starting state makes the component's work visible. Btn, Maxed and Prices begin hidden,
    // so whichever is seen was switched on by it; a label still reading "?" was never filled in,
    // and a bar still at 0.2 was never set.
    std::string s = "      - name: " + name + "\n        children:\n";
    for (int n = 1; n <= 4; ++n) {
        s += "          - name: S" + std::to_string(n) + "\n            children:\n";
        s += "              - {name: Btn, active: false, components: [RectTransform: {}, Image: {}, Button: "
             "{}]}\n";
        s += "              - {name: Maxed, active: false}\n";
        s += "              - name: Prices\n                active: false\n                children:\n";
        s += "                  - {name: Coins, components: [Text: {text: \"?\"}]}\n";
        s += "                  - {name: Money, components: [Text: {text: \"?\"}]}\n";
        s += "              - {name: Bar, components: [Image: {fillAmount: 0.2}]}\n";
    }
    return s;
}

std::string droneScene(const std::string& hawkWorth1 = "[10, 100]", const std::string& hawkName = "Hawk") {
    // Hawk is the first drone with loadout 7, Raven a later one with loadout 9. The first drone's
    // name goes into both the object and its UI, so a renamed drone still finds its buttons.
    return "scene: Menu\nobjects:\n" + drone(hawkName, true, 7, hawkWorth1) + drone("Raven", false, 9) +
           "  - name: Canvas\n    components: [Canvas, RectTransform: {}]\n    children:\n" +
           droneUi(hawkName) + droneUi("Raven") + shop_support::panel("Store", "      ");
}

// open() keeps whatever the test has stored, so the money and the fill levels have to be written
// before it. Calling it again brings fresh scene objects but the same store.
class DroneTest : public ::testing::Test {
  protected:
    ShopWorld w;
    void open() {
        w.loadYaml(droneScene());
        w.frames(1);
    }
    DroneSpecs& hawk() { return w.get<DroneSpecs>("Hawk"); }
    DroneSpecs& raven() { return w.get<DroneSpecs>("Raven"); }
    // Spec n of a drone looks bought (true) or for sale (false).
    void expectMaxed(const std::string& drone, int n, bool maxed) {
        // Both looks need all three objects to agree. A spec showing neither Btn nor Maxed fails
        // the check whether `maxed` is true or false.
        const std::string s = "Canvas/" + drone + "/S" + std::to_string(n);
        SCOPED_TRACE(s);
        EXPECT_EQ(w.active(s + "/Maxed"), maxed);
        EXPECT_EQ(w.active(s + "/Btn"), !maxed);
        EXPECT_EQ(w.active(s + "/Prices"), !maxed);
    }
};

TEST_F(DroneTest, AFreshInstallOwnsOnlyTheFirstDroneAndShowsEveryPrice) {
    open();
    // The drone's object name is itself the key that records ownership.
    EXPECT_EQ(Prefs::getInt("Hawk"), 1);
    EXPECT_FALSE(Prefs::hasKey("Raven"));
    for (const char* d : {"Hawk", "Raven"})
        for (int n = 1; n <= 4; ++n) {
            expectMaxed(d, n, false);
            const std::string s = std::string("Canvas/") + d + "/S" + std::to_string(n);
            EXPECT_EQ(w.get<Text>(s + "/Prices/Coins").text, std::to_string(10 * n));
            EXPECT_EQ(w.get<Text>(s + "/Prices/Money").text, std::to_string(100 * n));
            EXPECT_FLOAT_EQ(w.get<Image>(s + "/Bar").fillAmount(), 0.2f) << "the bar keeps its scene fill";
        }
    EXPECT_TRUE(w.logged("Start"));
}

TEST_F(DroneTest, ExactlyBothPricesBuyTheSpecAndReloadingShowsItMaxed) {
    // Exactly what spec 3 costs in both currencies, so each must fall to 0.
    Prefs::setInt("Coins", 30);
    Prefs::setInt("Money", 300);
    open();
    w.get<Button>("Canvas/Hawk/S3/Btn").onClick.invoke();
    EXPECT_EQ(Prefs::getInt("Coins"), 0);
    EXPECT_EQ(Prefs::getInt("Money"), 0);
    // The purchase is stored as a full bar: drone name, then FillAmount, then the spec's number. 1
    // means maxed.
    EXPECT_FLOAT_EQ(Prefs::getFloat("HawkFillAmount3"), 1.0f);
    EXPECT_FLOAT_EQ(w.get<Image>("Canvas/Hawk/S3/Bar").fillAmount(), 1.0f);
    expectMaxed("Hawk", 3, true);
    EXPECT_TRUE(w.logged("Spec3"));
    EXPECT_FALSE(w.panelOpen("Canvas/Store"));

    // Loading again keeps the store but resets the objects, so the maxed look can now come only
    // from the stored key.
    w.loadYaml(droneScene());
    w.frames(1);
    expectMaxed("Hawk", 3, true);
    expectMaxed("Hawk", 2, false);
    EXPECT_FLOAT_EQ(w.get<Image>("Canvas/Hawk/S3/Bar").fillAmount(), 1.0f);
    EXPECT_EQ(w.get<Text>("Canvas/Hawk/S3/Prices/Coins").text, "?") << "a maxed spec's labels are left alone";
}

TEST_F(DroneTest, EitherCurrencyShortOpensTheStoreAndSpendsNothing) {
    struct Case {
        int coins, money;
    };
    // Spec 2 costs 20 and 200. Each case is short by one in one currency and exact in the other,
    // so testing just one of them, or spending the first before looking at the second, would show
    // up here.
    for (Case c : {Case{20, 199}, Case{19, 200}}) {
        SCOPED_TRACE(std::to_string(c.coins) + "/" + std::to_string(c.money));
        Prefs::setInt("Coins", c.coins);
        Prefs::setInt("Money", c.money);
        open();
        hawk().Spec2Function();
        EXPECT_EQ(Prefs::getInt("Coins"), c.coins);
        EXPECT_EQ(Prefs::getInt("Money"), c.money);
        EXPECT_FALSE(Prefs::hasKey("HawkFillAmount2"));
        expectMaxed("Hawk", 2, false);
        // The scene is loaded anew for each case, so a store panel opened by the first case cannot
        // satisfy the second.
        EXPECT_TRUE(w.panelOpen("Canvas/Store"));
        EXPECT_TRUE(w.logged("Spec2"));
    }
}

TEST_F(DroneTest, AMaxedSpecIsNeverPaidForAgainAndADroneNotOwnedIgnoresItsButtons) {
    Prefs::setInt("Coins", 1000);
    Prefs::setInt("Money", 1000);
    open();
    // The first call pays 10 and 100, leaving 990 and 900; the second finds the spec maxed and
    // takes nothing.
    hawk().Spec1Function();
    hawk().Spec1Function();
    EXPECT_EQ(Prefs::getInt("Coins"), 990);
    EXPECT_EQ(Prefs::getInt("Money"), 900);
    // Raven is not owned: silently nothing, not even the store.
    w.get<Button>("Canvas/Raven/S1/Btn").onClick.invoke();
    raven().Spec4Function();
    EXPECT_EQ(Prefs::getInt("Coins"), 990);
    EXPECT_FALSE(Prefs::hasKey("RavenFillAmount1"));
    EXPECT_FALSE(w.panelOpen("Canvas/Store"));
    // An owned drone logs the spec's name even when the money is short. A drone not owned must
    // stop before that line, so the log tells the two refusals apart.
    for (const auto& line : w.log()) EXPECT_NE(line, "Spec4");
}

TEST_F(DroneTest, APriceMadeNegativeAfterLoadingIsRefusedAtPayment) {
    open();
    // The coin price of 0 is acceptable, so only the money price can cause the refusal. Taking -50
    // would add 50 to Money; instead neither that key nor the fill level may be written.
    hawk().Worth3 = {0, -50};
    hawk().Spec3Function();
    EXPECT_FALSE(Prefs::hasKey("Money"));
    EXPECT_FALSE(Prefs::hasKey("HawkFillAmount3"));
    EXPECT_TRUE(w.logged("Hawk Worth3: refused the negative price -50"));
}

TEST_F(DroneTest, ConfirmingWritesTheLoadoutOfEvenADroneNotOwned) {
    open();
    // Both drones write the same key, so the last one confirmed wins: 7 first, then 9.
    hawk().DoneLoadOut();
    EXPECT_EQ(Prefs::getInt("LoadOut"), 7);
    raven().DoneLoadOut();
    EXPECT_EQ(Prefs::getInt("LoadOut"), 9);
}

TEST_F(DroneTest, ALevelOtherThanZeroOrOneLeavesTheSpecAsTheSceneHasIt) {
    // Half full is neither for sale (0) nor maxed (1), so neither look is applied. The button and
    // the Maxed mark stay hidden, as the scene has them, and the price label keeps its question
    // mark.
    Prefs::setFloat("HawkFillAmount2", 0.5f);
    open();
    EXPECT_FALSE(w.active("Canvas/Hawk/S2/Btn"));
    EXPECT_FALSE(w.active("Canvas/Hawk/S2/Maxed"));
    EXPECT_EQ(w.get<Text>("Canvas/Hawk/S2/Prices/Coins").text, "?");
}

TEST(DroneContent, PricesAndDroneNamesAreCheckedAtLoad) {
    struct Case {
        std::string worth, name, error;
    };
    // The first two cases break the price list under a good name, and the rest keep good prices
    // under a name the game already uses as a key.
    for (const Case& c :
         {Case{"[10]", "Hawk", "DroneSpecs.Worth1: needs two prices: [coins, money]"},
          Case{"[10, -1]", "Hawk", "DroneSpecs.Worth1: the money price must not be negative (-1)"},
          Case{"[10, 100]", "Cash", "the drone's object name is its key and \"Cash\" is a progress key"},
          Case{"[10, 100]", "Level3", "\"Level3\" is a progress key of the game (Level<n>)"},
          Case{"[10, 100]", "Weapon2", "\"Weapon2\" is a progress key"}}) {
        SCOPED_TRACE(c.error);
        ShopWorld w;
        auto err = w.tryLoadYaml(droneScene(c.worth, c.name));
        ASSERT_TRUE(err);
        EXPECT_NE(err->find(c.error), std::string::npos) << *err;
        EXPECT_NE(err->find("test.yaml:"), std::string::npos) << *err;
        // The drone under test is the first one, whose start stores 1 under its name. For a drone
        // called Level3 that would mark progress in the game, so the load has to fail before
        // anything is written.
        EXPECT_FALSE(Prefs::hasKey(c.name));
    }
}

// The amounts add up across the calls: 500, then 1500, then 3500, and two more of 5000 make 13500.
TEST(CashStore, EachButtonAddsATenthOfItsName) {
    ShopWorld w;
    w.loadYaml("scene: Menu\nobjects:\n  - {name: Store, components: [Store]}\n");
    w.frames(1);
    auto& store = w.get<game::Store>("Store");
    store.Cash_5000();
    EXPECT_EQ(Prefs::getInt("Cash"), 500) << "a missing key counts as 0";
    store.Cash_10000();
    EXPECT_EQ(Prefs::getInt("Cash"), 1500);
    store.Cash_20000();
    EXPECT_EQ(Prefs::getInt("Cash"), 3500);
    store.Cash_50000();
    store.Cash_50000();
    EXPECT_EQ(Prefs::getInt("Cash"), 13500);
    // Near the top of the key's range the sum stops at it.
    Prefs::setInt("Cash", 2147483000);
    // Only 647 is left below the largest int, so adding 5000 would overflow; the sum must stay at
    // 2147483647 and not wrap to a negative amount.
    store.Cash_50000();
    EXPECT_EQ(Prefs::getInt("Cash"), 2147483647);
}

}  // namespace
