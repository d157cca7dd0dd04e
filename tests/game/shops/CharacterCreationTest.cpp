// Character creation: the free first items, unlocking at and just below the price, choosing, the
// materials put back on every start, paying twice, indexes from buttons, and unlock keys refused
// at load.
#include <gtest/gtest.h>

#include "game/shops/CharacterCreation.h"
#include "game/shops/ShopWorld.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"

using namespace platform;
using game::CharacterCreation;
using shop_support::ShopWorld;

namespace {

// Hair has three items (prices 0, 50, 80), the other rows two (0 and 30). Item j of row R has the
// buttons Canvas/Character/R<j> (select) and Canvas/Character/R<j>Lock (unlock), key "<R><j>Key".
std::string creationScene(const std::string& hairKey1 = "Hair1Key", const std::string& hairWorth2 = "80") {
    // Both parameters are pasted into the YAML as they are, so a caller can plant a bad key or
    // price in the Hair row. Text that YAML would read differently has to arrive already quoted.
    std::string s = R"(
scene: Menu
objects:
  - {name: Preview, components: []}
  - name: Canvas
    components:
      - Canvas
      - RectTransform: {}
      - CharacterCreation:
          Model: Preview
          StorMenu: Canvas/Store
          CharacterMenu: Canvas/Character
          Hair_Mat: Hair
          Shirt_Mat: Shirt
          Jeans_Mat: Jeans
          Shoe_Mat: Shoe
          _Hair:
            - {Hair_MainTexture: hair_0, HairBtn: Canvas/Character/Hair0, LockHair_Btn: Canvas/Character/Hair0Lock, Hair_worth: 0, PrefName: Hair0Key}
            - {Hair_MainTexture: hair_1, HairBtn: Canvas/Character/Hair1, LockHair_Btn: Canvas/Character/Hair1Lock, Hair_worth: 50, PrefName: )" +
                    hairKey1 + R"(}
            - {Hair_MainTexture: hair_2, HairBtn: Canvas/Character/Hair2, LockHair_Btn: Canvas/Character/Hair2Lock, Hair_worth: )" +
                    hairWorth2 + R"(, PrefName: Hair2Key}
)";
    // The three shorter rows share one pattern. Only the first letter changes case for the
    // texture, so Shirt item 1 gets the field Shirt_MainTexture with the value shirt_1, the price
    // 30 and the key Shirt1Key.
    for (const std::string r : {"Shirt", "Jeans", "Shoe"}) {
        std::string lower = r;
        lower[0] = static_cast<char>(std::tolower(lower[0]));
        s += "          _" + r + ":\n";
        for (int j = 0; j < 2; ++j) {
            const std::string n = std::to_string(j);
            s += "            - {" + r + "_MainTexture: " + lower + "_" + n + ", " + r +
                 "Btn: Canvas/Character/" + r + n + ", Lock" + r + "_Btn: Canvas/Character/" + r + n +
                 "Lock, " + r + "_worth: " + (j == 0 ? "0" : "30") + ", PrefName: " + r + n + "Key}\n";
        }
    }
    // The names built here must equal the last part of the button paths in the rows above, such as
    // Hair2Lock. Three Hair items and two in each other row make 9 items and 18 buttons.
    std::string buttons = "        children:\n";
    for (const auto& [r, count] :
         {std::pair<std::string, int>{"Hair", 3}, {"Shirt", 2}, {"Jeans", 2}, {"Shoe", 2}})
        for (int j = 0; j < count; ++j)
            for (const std::string suffix : {"", "Lock"})
                buttons += "          - {name: " + r + std::to_string(j) + suffix +
                           ", components: [RectTransform: {}, Image: {}, Button: {}]}\n";
    // This belongs to Canvas and closes its component list, so the rows have to be complete before
    // it is added.
    s += "    children:\n";
    s += shop_support::panel("Character", "      ", buttons);
    s += shop_support::panel("Store", "      ");
    return s;
}

// open() does not clear the store. Keys written before it are what the screen starts from, and
// loading the scene a second time finds the earlier purchases.
class CharacterCreationTest : public ::testing::Test {
  protected:
    ShopWorld w;
    void open() {
        w.loadYaml(creationScene());
        w.frames(1);
    }
    CharacterCreation& cc() { return w.get<CharacterCreation>("Canvas"); }
    // Goes through the button's event. The scene gives its buttons no listeners, so a click that
    // works also proves that the component connected the button to the right item.
    void click(const std::string& button) { w.get<Button>("Canvas/Character/" + button).onClick.invoke(); }
    bool unlockedLook(const std::string& item) {
        return w.active("Canvas/Character/" + item) && !w.active("Canvas/Character/" + item + "Lock");
    }
    // Not the opposite of unlockedLook: if both buttons of an item are visible, or both hidden,
    // the two checks are false together.
    bool lockedLook(const std::string& item) {
        return !w.active("Canvas/Character/" + item) && w.active("Canvas/Character/" + item + "Lock");
    }
};

TEST_F(CharacterCreationTest, AFreshInstallUnlocksEveryFirstItemAndLocksTheRest) {
    open();
    // The scene does not mark Preview inactive, so it is the start of the screen that hides it.
    EXPECT_FALSE(w.active("Preview"));
    for (const char* r : {"Hair", "Shirt", "Jeans", "Shoe"}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Prefs::getInt(std::string(r) + "0Key"), 1);
        // Asks for the key itself, because reading a missing key as a number would look the same
        // as a stored 0.
        EXPECT_FALSE(Prefs::hasKey(std::string(r) + "1Key"));
        EXPECT_TRUE(unlockedLook(std::string(r) + "0"));
        EXPECT_TRUE(lockedLook(std::string(r) + "1"));
    }
    EXPECT_TRUE(lockedLook("Hair2"));
    EXPECT_EQ(w.mainTexture("Hair"), "hair_0");
}

TEST_F(CharacterCreationTest, UnlockingAtExactlyThePriceSwapsTheButtonsButDoesNotChoose) {
    // Exactly the price of Hair item 1: 50 - 50 leaves 0, so the purchase must be allowed at
    // equality and not only above it.
    Prefs::setInt("Cash", 50);
    open();
    click("Hair1Lock");
    EXPECT_EQ(Prefs::getInt("Cash"), 0);
    EXPECT_EQ(Prefs::getInt("Hair1Key"), 1);
    EXPECT_TRUE(unlockedLook("Hair1"));
    EXPECT_EQ(w.mainTexture("Hair"), "hair_0") << "unlocking does not choose";
    click("Hair1");
    EXPECT_EQ(w.mainTexture("Hair"), "hair_1");
    EXPECT_FALSE(w.panelOpen("Canvas/Store"));
}

TEST_F(CharacterCreationTest, OneShortClosesTheScreenAndOpensTheStore) {
    // One below the 30 that Shoe item 1 costs.
    Prefs::setInt("Cash", 29);
    open();
    // Opened by hand first, so that finding it closed at the end shows that the failed purchase
    // closed it.
    cc().CharacterMenu->setIsOpen(true);
    click("Shoe1Lock");
    EXPECT_EQ(Prefs::getInt("Cash"), 29);
    EXPECT_FALSE(Prefs::hasKey("Shoe1Key"));
    EXPECT_TRUE(lockedLook("Shoe1"));
    EXPECT_TRUE(w.panelOpen("Canvas/Store"));
    EXPECT_FALSE(w.panelOpen("Canvas/Character"));
}

TEST_F(CharacterCreationTest, ReopeningPutsItemZeroBackAndKeepsTheUnlocks) {
    Prefs::setInt("Cash", 100);
    open();
    cc().UnlockShirt(1);
    cc().ChangeShirt(1);
    cc().UnlockJeans(1);
    cc().ChangeJeans(1);
    EXPECT_EQ(w.mainTexture("Shirt"), "shirt_1");
    // Leaving and opening the screen again.
    w.loadYaml(creationScene());
    w.frames(1);
    // The choice is not kept between starts, but the unlocks are: item 0 is worn again while the
    // bought items still look unlocked. Cash stays at 100 - 30 - 30 = 40.
    EXPECT_EQ(w.mainTexture("Shirt"), "shirt_0");
    EXPECT_EQ(w.mainTexture("Jeans"), "jeans_0");
    EXPECT_TRUE(unlockedLook("Shirt1"));
    EXPECT_TRUE(unlockedLook("Jeans1"));
    EXPECT_EQ(Prefs::getInt("Cash"), 40);
}

TEST_F(CharacterCreationTest, AnUnlockedItemIsNeverPaidForAgain) {
    Prefs::setInt("Cash", 200);
    open();
    // Only this first call pays, 200 - 80 = 120. The repeat, the click and the free item must
    // leave the amount alone.
    cc().UnlockHair(2);
    cc().UnlockHair(2);
    click("Hair2Lock");  // a button left reachable
    cc().UnlockHair(0);  // the free item
    EXPECT_EQ(Prefs::getInt("Cash"), 120);
    EXPECT_TRUE(unlockedLook("Hair2"));
}

TEST_F(CharacterCreationTest, APriceMadeNegativeAfterLoadingIsRefusedAtPayment) {
    Prefs::setInt("Cash", 10);
    open();
    // The price check at load has already passed, so the payment has to check again. Subtracting
    // -100 from 10 would otherwise raise Cash to 110.
    cc()._Jeans[1].Jeans_worth = -100;
    cc().UnlockJeans(1);
    EXPECT_EQ(Prefs::getInt("Cash"), 10);
    EXPECT_FALSE(Prefs::hasKey("Jeans1Key"));
    EXPECT_TRUE(w.logged("_Jeans item 1: refused the negative price -100"));
}

TEST_F(CharacterCreationTest, AnIndexOutsideItsRowLogsAndChangesNothing) {
    Prefs::setInt("Cash", 500);
    open();
    // Taken after the start, so that only lines from the four calls count. Each call must log
    // exactly one.
    const size_t before = w.log().size();
    // Hair ends at index 2 and Jeans at 1, so 3 and 2 are the first indexes past the end, and -1
    // lies before the start. With 500 in Cash, a refused unlock cannot be for lack of money.
    cc().ChangeHair(3);
    cc().UnlockShoe(-1);
    cc().UnlockJeans(2);
    cc().ChangeShirt(7);
    EXPECT_EQ(w.log().size(), before + 4);
    EXPECT_TRUE(w.logged("CharacterCreation: no item 3 in _Hair"));
    EXPECT_EQ(Prefs::getInt("Cash"), 500);
    EXPECT_EQ(w.mainTexture("Hair"), "hair_0");
    EXPECT_EQ(w.mainTexture("Shirt"), "shirt_0");
}

TEST_F(CharacterCreationTest, ThePreviewShowsAndHidesByItsButtons) {
    open();
    cc().ModelActive();
    EXPECT_TRUE(w.active("Preview"));
    cc().ModelDeactive();
    EXPECT_FALSE(w.active("Preview"));
}

TEST(CharacterCreationContent, UnlockKeysAndPricesAreCheckedAtLoad) {
    struct Case {
        std::string key, worth, error;
    };
    // The row named in the message shows where the clash is noticed. Hair is checked before Shirt,
    // so a Hair item holding Shirt1Key is accepted at first and the error falls on the Shirt item
    // that repeats it. The last case keeps a valid key and breaks only the price.
    for (const Case& c :
         {Case{"Cash", "80", "_Hair: item 1: PrefName \"Cash\" is a progress key of the game"},
          Case{"RemoveAds", "80", "PrefName \"RemoveAds\" is a progress key"},
          Case{"Level3", "80", "PrefName \"Level3\" is a progress key of the game (Level<n>)"},
          Case{"", "80", "item 1: PrefName must not be empty"},
          Case{"Hair0Key", "80", "item 1: PrefName \"Hair0Key\" is used by another item"},
          Case{"Shirt1Key", "80", "_Shirt: item 1: PrefName \"Shirt1Key\" is used by another item"},
          Case{"Hair1Key", "-5", "_Hair: item 2: the price must not be negative (-5)"}}) {
        SCOPED_TRACE(c.key);
        ShopWorld w;
        // An empty key is passed as a pair of quotes; pasted in bare, it would leave the YAML
        // field without a value instead of with an empty string.
        std::string text = creationScene(c.key.empty() ? "\"\"" : c.key, c.worth);
        auto err = w.tryLoadYaml(text);
        // Stops here when the load succeeded, because the next lines read the error text.
        ASSERT_TRUE(err);
        EXPECT_NE(err->find(c.error), std::string::npos) << *err;
        EXPECT_NE(err->find("test.yaml:"), std::string::npos) << *err;
        // A refused scene must leave nothing behind in the store.
        EXPECT_FALSE(Prefs::hasKey("Cash"));
    }
}

}  // namespace
