// The weapon store: cash on a fresh install, price labels, taps on the models, weapon and
// magazine purchases at and just below their price, the not-enough-cash message, paying twice,
// prices refused at load, and the city entrance.
#include <gtest/gtest.h>

#include "game/shops/ShopWorld.h"
#include "game/shops/TouchWeaponStore.h"
#include "game/shops/WeaponShop.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
using game::TouchWeaponStore;
using shop_support::kPrices;
using shop_support::ShopWorld;

namespace {

// Indexed by weapon number like kPrices, so slot 0 is an unused blank and kModels[4] is the RPG's
// model.
const char* kModels[] = {"", "PistolModel", "AkModel", "Mp5Model", "RpgModel"};

// Drives the store in two ways. click() and direct handler calls test the purchase rules alone,
// while tap() goes through the touch input, the UI and the camera. Prefs that the store should
// find at its start have to be set before open().
class WeaponStoreTest : public ::testing::Test {
  protected:
    ShopWorld w;
    // The one frame lets the store start up, which is when it fills in the starting cash and the
    // price labels. Without it the tests would read an untouched scene.
    void open(const std::string& extra = "") {
        w.loadYaml(shop_support::storeScene(extra));
        w.frames(1);
    }
    TouchWeaponStore& store() { return w.get<TouchWeaponStore>("Canvas"); }
    // Invokes the button's event directly, without a hit test, so it works even while the button's
    // panel is closed.
    void click(const std::string& path) { w.get<Button>(path).onClick.invoke(); }
    std::string text(const std::string& path) { return w.get<Text>(path).text; }
    // A tap on an object: a touch at its point on the screen, for one frame (began) and the next (ended).
    void tap(const std::string& object) {
        // Projects the object's position through the main camera, so the scene has to be loaded
        // first and the tap follows the model if the layout changes.
        const Vector3 p = Camera::main()->worldToScreenPoint(w.at(object).transform().position());
        w.input().tap({p.x, p.y});
        w.frames(2);
    }
    // Compares all four marks, so an old mark left open next to the new one fails as well.
    bool marks(bool m1, bool m2, bool m3, bool m4) {
        return w.panelOpen("Canvas/Mark1") == m1 && w.panelOpen("Canvas/Mark2") == m2 &&
               w.panelOpen("Canvas/Mark3") == m3 && w.panelOpen("Canvas/Mark4") == m4;
    }
};

TEST_F(WeaponStoreTest, AFreshInstallStartsWithTwoHundredCashAndTheLabelsShowThePrices) {
    open();
    EXPECT_EQ(Prefs::getInt("Cash"), 200);
    // The weapon's and pack 0's prices have a blank before CASH, packs 1 to 3 none.
    EXPECT_EQ(text("Canvas/Buy1/Price"), "100 CASH");
    EXPECT_EQ(text("Canvas/Mags1/Label0"), "10 CASH");
    EXPECT_EQ(text("Canvas/Mags1/Label1"), "20CASH");
    EXPECT_EQ(text("Canvas/Mags1/Label2"), "30CASH");
    // The label index is the pack number, and packs start at column 1 of the price table: weapon
    // 4, pack 3 is kPrices[4][4] = 43.
    EXPECT_EQ(text("Canvas/Mags4/Label3"), "43CASH");
    EXPECT_EQ(text("Canvas/Buy4/Price"), "900 CASH");
}

// A stored zero must be told apart from a missing key, or a player who had spent everything would
// get 200 again on the next visit.
TEST_F(WeaponStoreTest, CashAlreadyStoredIsKeptEvenAtZero) {
    Prefs::setInt("Cash", 0);
    open();
    EXPECT_EQ(Prefs::getInt("Cash"), 0);
}

TEST_F(WeaponStoreTest, AWeaponSellsAtExactlyItsPriceAndNotOneBelow) {
    open();
    for (int weapon = 1; weapon <= 4; ++weapon) {
        SCOPED_TRACE(weapon);
        const std::string n = std::to_string(weapon);
        const int price = kPrices[weapon][0];
        // One short: refused, nothing changes, the message shows.
        Prefs::setInt("Cash", price - 1);
        // The refusal of the previous weapon leaves the message showing, so it is hidden here.
        // Otherwise the check below would pass for weapons 2 to 4 without a new refusal.
        w.at("Canvas/Message").setActive(false);
        click("Canvas/Buy" + n + "/Button");
        EXPECT_EQ(Prefs::getInt("Cash"), price - 1);
        EXPECT_FALSE(Prefs::hasKey("Weapon" + n));
        EXPECT_TRUE(w.active("Canvas/Message"));
        EXPECT_FALSE(w.panelOpen("Canvas/Mags" + n));
        // Exactly the price: bought, cash 0, the magazine panel replaces the buy panel.
        store().OpenMenu(Ref<game::Menu>(w.get<game::Menu>("Canvas/Buy" + n)));
        Prefs::setInt("Cash", price);
        click("Canvas/Buy" + n + "/Button");
        EXPECT_EQ(Prefs::getInt("Cash"), 0);
        EXPECT_EQ(Prefs::getInt("Weapon" + n), 1);
        // The buy panel was opened just before the click, so finding it closed shows that the
        // purchase closed it.
        EXPECT_FALSE(w.panelOpen("Canvas/Buy" + n));
        EXPECT_TRUE(w.panelOpen("Canvas/Mags" + n));
    }
}

// With no cash all four purchases are refused, so the log lines for weapons 1 and 2 do not depend
// on a sale.
TEST_F(WeaponStoreTest, OnlyTheFirstTwoBuyHandlersWriteALogLine) {
    Prefs::setInt("Cash", 0);
    open();
    store().BuyWeapon1();
    store().BuyWeapon2();
    store().BuyWeapon3();
    store().BuyWeapon4();
    EXPECT_TRUE(w.logged("buy weapon 1"));
    EXPECT_TRUE(w.logged("buy weapon 2"));
    EXPECT_FALSE(w.logged("buy weapon 3"));
    EXPECT_FALSE(w.logged("buy weapon 4"));
}

// No weapon is owned here, so this also shows that packs sell without their weapon. All sixteen
// packs cost 424 together, so the 10000 never runs short.
TEST_F(WeaponStoreTest, EachPackAddsItsMagazinesToItsWeaponAndClosesThePanel) {
    Prefs::setInt("Cash", 10000);
    open();
    int cash = 10000;
    for (int weapon = 1; weapon <= 4; ++weapon)
        for (int pack = 0; pack < 4; ++pack) {
            SCOPED_TRACE(std::to_string(weapon) + "/" + std::to_string(pack));
            const std::string n = std::to_string(weapon);
            // Magazine keys count from 0 while weapons count from 1: weapon 4 keeps its magazines
            // in Mags3.
            const std::string key = "Mags" + std::to_string(weapon - 1);
            const int before = Prefs::getInt(key);
            // Each purchase closes the panel, so it is opened again for every pack. Otherwise the
            // closed check at the end would prove nothing after the first one.
            store().OpenMenu(Ref<game::Menu>(w.get<game::Menu>("Canvas/Mags" + n)));
            click("Canvas/Mags" + n + "/Pack" + std::to_string(pack));
            cash -= kPrices[weapon][pack + 1];
            EXPECT_EQ(Prefs::getInt("Cash"), cash);
            // Packs 0 to 3 give 3, 6, 9 and 12 magazines on top of those already held, so a weapon
            // ends its round with 30.
            EXPECT_EQ(Prefs::getInt(key), before + 3 * (pack + 1));
            EXPECT_FALSE(w.panelOpen("Canvas/Mags" + n));
        }
}

TEST_F(WeaponStoreTest, PackThreeForTheRpgWithoutMagazinesLeavesTwelve) {
    // Exactly the price of the RPG's pack 3, so the purchase leaves no cash for the pack 0 tried
    // afterwards.
    Prefs::setInt("Cash", 43);
    open();
    store().Wp4Mg3Btn();
    EXPECT_EQ(Prefs::getInt("Mags3"), 12);
    EXPECT_EQ(Prefs::getInt("Cash"), 0);
    // One short for the next pack: refused.
    store().Wp4Mg0Btn();
    EXPECT_EQ(Prefs::getInt("Mags3"), 12);
    EXPECT_TRUE(w.active("Canvas/Message"));
}

TEST_F(WeaponStoreTest, TheMessageShowsTenSecondsFromTheFirstRefusal) {
    Prefs::setInt("Cash", 0);
    open();
    store().BuyWeapon1();
    EXPECT_TRUE(w.active("Canvas/Message"));
    w.seconds(4.0f);
    store().Wp2Mg0Btn();  // a second refusal 4 s later
    // Now 9.9 s after the first refusal and 5.9 s after the second. The message follows the first
    // one's ten seconds, and the second does not extend them.
    w.seconds(5.9f);
    EXPECT_TRUE(w.active("Canvas/Message"));
    w.seconds(0.2f);  // 10.1 s after the first refusal
    EXPECT_FALSE(w.active("Canvas/Message"));
    // The second refusal came at 4 s, so its own ten seconds end at 14 s. The clock now stands at
    // 14.1 s.
    w.seconds(4.0f);  // the second routine ends: nothing changes
    EXPECT_FALSE(w.active("Canvas/Message"));
}

TEST_F(WeaponStoreTest, TappingAnUnownedWeaponOpensItsBuyPanelAndLeavesTheSelection) {
    Prefs::setInt("Weapon1", 1);
    // The selection counts from 0, so this is weapon 1, the pistol, which is also the only weapon
    // owned.
    Prefs::setInt("WeaponSelected", 0);
    open();
    tap("PistolModel");
    EXPECT_TRUE(marks(true, false, false, false));
    tap("AkModel");
    EXPECT_TRUE(w.panelOpen("Canvas/Buy2"));
    EXPECT_TRUE(marks(true, false, false, false));
    EXPECT_EQ(Prefs::getInt("WeaponSelected"), 0);
    EXPECT_TRUE(w.logged("AkModel"));
}

TEST_F(WeaponStoreTest, TappingAnOwnedWeaponSelectsItAndMovesTheMark) {
    for (int weapon = 1; weapon <= 4; ++weapon) Prefs::setInt("Weapon" + std::to_string(weapon), 1);
    open();
    // Counting down makes the first expected selection 3, which a key left unset would not give.
    // Starting with the pistol would expect 0 and could pass without anything being stored.
    for (int weapon = 4; weapon >= 1; --weapon) {
        SCOPED_TRACE(weapon);
        tap(kModels[weapon]);
        EXPECT_EQ(Prefs::getInt("WeaponSelected"), weapon - 1);
        EXPECT_TRUE(marks(weapon == 1, weapon == 2, weapon == 3, weapon == 4));
        EXPECT_FALSE(w.panelOpen("Canvas/Buy" + std::to_string(weapon)));
    }
}

TEST_F(WeaponStoreTest, TapsOverTheUiOnUntaggedObjectsOrOnNothingChangeNothing) {
    open();
    w.frames(1);
    EXPECT_TRUE(w.logged("Open Store menu 1"));
    // Compares whole lines, because this text is also the beginning of the line expected just
    // above.
    for (const auto& line : w.log()) EXPECT_NE(line, "Open Store menu") << "no finger, no second line";
    // An untagged object: its name is logged, nothing opens.
    tap("Crate");
    EXPECT_TRUE(w.logged("Open Store menu"));
    EXPECT_TRUE(w.logged("Crate"));
    // Nothing under the finger.
    w.input().tap({5, 5});
    w.frames(2);
    for (int weapon = 1; weapon <= 4; ++weapon)
        EXPECT_FALSE(w.panelOpen("Canvas/Buy" + std::to_string(weapon))) << weapon;
    // Checks for the key and not its value, since a stored 0 would mean that the pistol had been
    // selected.
    EXPECT_FALSE(Prefs::hasKey("WeaponSelected"));
}

TEST_F(WeaponStoreTest, ATapOverAPanelDoesNotReachTheModelBehindIt) {
    open();
    // Buy4's button, fully open, lies over the pistol's model.
    store().OpenMenu(Ref<game::Menu>(w.get<game::Menu>("Canvas/Buy4")));
    // Gives the panel time to finish its fade, because a panel blocks taps only once it is fully
    // open.
    w.seconds(0.5f);
    const Vector3 p = Camera::main()->worldToScreenPoint(w.at("PistolModel").transform().position());
    auto& rect = w.get<RectTransform>("Canvas/Buy4/Button");
    // With both anchors in the parent's corner at (0, 0), the anchored position counts from there
    // as screen coordinates do, so p can be used directly.
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({0, 0});
    rect.setAnchoredPosition({p.x, p.y});
    rect.setSizeDelta({80, 80});
    w.input().tap({p.x, p.y});
    w.frames(2);
    EXPECT_FALSE(w.panelOpen("Canvas/Buy1"));
    // Tapping a model logs its name, so the missing line shows that the tap was stopped before the
    // model was looked up.
    EXPECT_FALSE(w.logged("PistolModel"));
    // Once the panel has closed the same tap reaches the model.
    store().CloseMenu(Ref<game::Menu>(w.get<game::Menu>("Canvas/Buy4")));
    w.seconds(0.5f);
    // The button still lies over the pistol, so it is the closed panel alone that lets this tap
    // through.
    tap("PistolModel");
    EXPECT_TRUE(w.panelOpen("Canvas/Buy1"));
}

TEST_F(WeaponStoreTest, AnOwnedWeaponIsNeverPaidForAgain) {
    Prefs::setInt("Cash", 1000);
    open();
    store().BuyWeapon3();
    EXPECT_EQ(Prefs::getInt("Cash"), 750);
    // Closed by hand, so that a panel found open later could only come from the repeated purchase.
    store().CloseMenu(store().Weapn3MagazineMenu);
    // A repeated tap or a button left reachable: no cash, no key, no panel.
    store().BuyWeapon3();
    click("Canvas/Buy3/Button");
    EXPECT_EQ(Prefs::getInt("Cash"), 750);
    EXPECT_FALSE(w.panelOpen("Canvas/Mags3"));
    // The remaining 750 would pay for the weapon again, so this is not a refusal for lack of cash,
    // and an owned weapon brings up no message.
    EXPECT_FALSE(w.active("Canvas/Message"));
}

TEST_F(WeaponStoreTest, AButtonBoundInTheSceneToo_RunsItsHandlerOnce) {
    // The scene also binds the pistol's pack 0 and buy button to the store's handlers.
    Prefs::setInt("Cash", 1000);
    w.loadYaml(shop_support::storeScene() + R"(
  - name: Bound
    components: [Image: {}, Button: {onClick: [{target: Canvas, op: Wp1Mg0Btn}]}]
)");
    auto& s = w.get<TouchWeaponStore>("Canvas");
    // Swapped in after the load but before the first frame, so that the store finds this button
    // when it connects its handlers.
    s.Weapon1.Mag0Btn = &w.at("Bound");
    w.frames(1);
    click("Bound");
    EXPECT_EQ(Prefs::getInt("Mags0"), 3);
    EXPECT_EQ(Prefs::getInt("Cash"), 990);
    // The count covers listeners added by code, not the binding from the scene. The store adds
    // none where the scene already binds the handler, since two would sell the pack twice: 6
    // magazines and 980 cash.
    EXPECT_EQ(w.get<Button>("Bound").onClick.listenerCount(), 0u);
    EXPECT_EQ(w.get<Button>("Canvas/Mags1/Pack1").onClick.listenerCount(), 1u);
}

TEST_F(WeaponStoreTest, MissingOrNegativePricesAreRefusedAtLoad) {
    std::string text = shop_support::storeScene();
    const std::string negative = "WeaponWorth: 250";  // the MP5
    std::string bad = text;
    // The search text repeats a price from kPrices. If the table changes, find() returns npos and
    // replace() throws std::out_of_range.
    bad.replace(bad.find(negative), negative.size(), "WeaponWorth: -250");
    auto err = w.tryLoadYaml(bad);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("TouchWeaponStore.Weapon3: WeaponWorth must not be negative"), std::string::npos)
        << *err;
    EXPECT_NE(err->find("test.yaml:"), std::string::npos) << *err;

    std::string missing = text;
    const std::string pack = "Mag2_Worth: 31, ";
    // The erased text includes its trailing comma and blank, so the scene stays valid YAML and
    // only the missing price can cause the error.
    missing.erase(missing.find(pack), pack.size());
    err = w.tryLoadYaml(missing);
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("TouchWeaponStore.Weapon2: Mag2_Worth must be set"), std::string::npos) << *err;
}

TEST_F(WeaponStoreTest, APriceMadeNegativeAfterLoadingIsRefusedAtPayment) {
    Prefs::setInt("Cash", 100);
    open();
    // Set directly on the component, past the check made at load. Subtracting -500 would turn 100
    // cash into 600.
    store().Weapon2.WeaponWorth = -500;
    store().Weapon1.Mag2_Worth = -1;
    store().BuyWeapon2();
    store().Wp1Mg2Btn();
    EXPECT_EQ(Prefs::getInt("Cash"), 100);
    EXPECT_FALSE(Prefs::hasKey("Weapon2"));
    EXPECT_FALSE(Prefs::hasKey("Mags0"));
    EXPECT_TRUE(w.logged("Weapon2.WeaponWorth: refused the negative price -500"));
    EXPECT_TRUE(w.logged("Weapon1.Mag2_Worth: refused the negative price -1"));
}

TEST_F(WeaponStoreTest, SumsThatWouldPassTheKeyBoundsStop) {
    Prefs::setInt("Cash", 1000);
    // One below the largest 32-bit int. Pack 3 adds 12, which would overflow, so the count stops
    // at the maximum.
    Prefs::setInt("Mags0", 2147483646);
    open();
    store().Wp1Mg3Btn();
    EXPECT_EQ(Prefs::getInt("Mags0"), 2147483647);
    // The full 40 is charged even though only one magazine could be added.
    EXPECT_EQ(Prefs::getInt("Cash"), 960);
}

// The city entrance.
const char* kCity = R"(
scene: S5
objects:
  - name: Shop
    components: [BoxCollider: {size: [4, 4, 4], isTrigger: true}, WeaponShop: {}]
  - name: Player
    tag: Player
    position: [20, 0, 0]
    components: [BoxCollider: {}, Rigidbody: {useGravity: false}]
)";

TEST(WeaponShop, EntersTheStoreOncePerLoadAndRaisesLevelsClearedToTwo) {
    struct Case {
        int stored;
        bool present;
        int after;
    };
    // The level is raised to at least 2 and never lowered, so 5 stays. The first two cases both
    // read as 0 and differ only in whether the key exists.
    for (Case c : {Case{0, false, 2}, Case{0, true, 2}, Case{1, true, 2}, Case{5, true, 5}}) {
        SCOPED_TRACE(c.stored);
        ShopWorld w;
        if (c.present) Prefs::setInt("LevelsCleared", c.stored);
        w.loadYaml(kCity);
        w.frames(2);
        auto& shop = w.get<game::WeaponShop>("Shop");
        EXPECT_TRUE(shop.oneTime);
        // The trigger box is 4 wide around the origin, so the player comes from well outside, at x
        // = 20, to its centre.
        w.at("Player").transform().setPosition({0, 0, 0});
        w.frames(3);
        EXPECT_EQ(Prefs::getInt("LevelsCleared"), c.after);
        EXPECT_EQ(SceneManager::activeSceneName(), "WeaponStore");
    }
}

TEST(WeaponShop, OnlyThePlayerAndOnlyOnce) {
    ShopWorld w;
    w.loadYaml(kCity);
    w.frames(2);
    auto& shop = w.get<game::WeaponShop>("Shop");
    // Puts the same body inside the trigger without the tag, so only the tag can be what holds the
    // shop back.
    w.at("Player").setTag("Untagged");
    w.at("Player").transform().setPosition({0, 0, 0});
    w.frames(3);
    EXPECT_TRUE(shop.oneTime);
    EXPECT_FALSE(Prefs::hasKey("LevelsCleared"));
    // The first stay of the player fires; the load happens at the end of that frame.
    w.at("Player").setTag("Player");
    // Loading the store destroys this scene's shop. The Ref turns null then, so the loop can test
    // it before reading oneTime, where the plain reference would dangle.
    const Ref<game::WeaponShop> ref(shop);
    for (int i = 0; i < 10 && ref && ref->oneTime; ++i) w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "WeaponStore");
}

}  // namespace
