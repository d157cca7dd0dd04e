// The racing menu on its shipped scene: the unlock at every start, the level and mode buttons'
// hand-over keys, the garage's purchases, browsing, the back key, the loading bar and the race
// start, the share intent, and designer arrays that do not fit.
#include <gtest/gtest.h>

#include <climits>

#include "engine/HeadlessServices.h"
#include "engine/device/HeadlessDevice.h"
#include "game/racing/MainMenu.h"
#include "game/racing/RaceWorld.h"
#include "platform/device/DeviceService.h"
#include "platform/device/Intent.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using namespace platform;
using game::MainMenu;
using racing_support::RaceWorld;

namespace {

// One world serves a whole test, and several tests open the scene on it more than once, so stored
// keys carry over from one start to the next unless Prefs::deleteAll comes between. The menu is
// looked up again at each call, because loading a scene replaces the objects that a kept reference
// would point to.
class MainMenuTest : public ::testing::Test {
  protected:
    RaceWorld w;
    MainMenu& menu() { return w.get<MainMenu>("Canvas"); }
};

TEST_F(MainMenuTest, EveryStartUnlocksTheLevelAfterTheChosenOne) {
    w.open("MainMenu");
    // Nothing is stored under "level" yet, so it reads as 0 and the key written is that of level 0
    // + 1.
    EXPECT_EQ(w.key("Level1"), 1) << "a fresh store unlocks level 1";
    EXPECT_FALSE(w.at("Canvas/Levels/List/Lock1").activeSelf());
    EXPECT_TRUE(w.at("Canvas/Levels/List/Lock2").activeSelf());
    // Choosing level 3 and coming back unlocks level 4, finished or not.
    w.open("MainMenu", {{"level", 3}});
    EXPECT_EQ(w.key("Level4"), 1);
    EXPECT_FALSE(w.at("Canvas/Levels/List/Lock4").activeSelf());
    // A start opens level + 1 and does not fill in the levels below it: with 3 stored, Level4 is
    // written and the lock on level 2 stays.
    EXPECT_TRUE(w.at("Canvas/Levels/List/Lock2").activeSelf()) << "level 2 was never unlocked";
}

TEST_F(MainMenuTest, ALevelNearTheIntegerLimitNeverWrapsIntoANegativeKey) {
    // INT_MAX + 1 overflows a signed int, which is undefined and in practice tends to give a
    // negative number. The expected key shows the sum held at INT_MAX.
    w.open("MainMenu", {{"level", INT_MAX}});
    EXPECT_EQ(w.key("Level2147483647"), 1);
    // The whole store is searched, so a negative key written in addition to the right one would
    // fail as well.
    for (const std::string& k : w->store().keys()) EXPECT_EQ(k.find("Level-"), std::string::npos) << k;
}

TEST_F(MainMenuTest, LevelButtonsPickTheTrackAndModeButtonsTheMode) {
    w.open("MainMenu");
    EXPECT_FALSE(w.get<Button>("Canvas/Levels/StartDrive").interactable);
    // 5 and 6 sit on either side of the change of track; 1 and 10 are the ends of the list.
    for (int level : {1, 5, 6, 10}) {
        menu().levelselection(level);
        EXPECT_EQ(w.key("level"), level);
        EXPECT_EQ(w.key("Track"), level <= 5 ? 1 : 2) << level;
    }
    EXPECT_TRUE(w.get<Button>("Canvas/Levels/StartDrive").interactable);
    // The loop left level 10 and with it track 2, so this shows that the mode button resets Track
    // as well as writing the mode.
    menu().Signglelap(true);
    EXPECT_EQ(w.key("mode"), 1);
    EXPECT_EQ(w.key("Track"), 1);
    EXPECT_TRUE(w.shown("Canvas/Levels"));
    menu().FreeRun(0);
    EXPECT_EQ(w.key("mode"), 3);
    EXPECT_TRUE(w.shown("Canvas/Tracks"));
}

TEST_F(MainMenuTest, BackOnTheLevelListHandsOverTrackOneAndModeOneWhateverLevelWasPicked) {
    // The last level of track 1, the first and the last of track 2, over a mode left from before.
    for (int level : {5, 6, 10}) {
        Prefs::deleteAll();
        w.open("MainMenu", {{"mode", 3}});
        // The clicks go through the buttons' onClick, so the scene's own wiring is under test here
        // and not just the menu's methods.
        w.get<Button>("Canvas/Modes/SingleRace").onClick.invoke();
        w.get<Button>("Canvas/Levels/List/Level" + std::to_string(level)).onClick.invoke();
        EXPECT_EQ(w.key("Track"), level <= 5 ? 1 : 2) << level;
        Prefs::setInt("mode", 2);  // as a championship start before would have left it
        w.get<Button>("Canvas/Levels/Back").onClick.invoke();
        // For levels 6 and 10 this replaces the 2 checked above, while "level" keeps the pick.
        EXPECT_EQ(w.key("Track"), 1) << level;
        EXPECT_EQ(w.key("mode"), 1) << level;
        EXPECT_EQ(w.key("level"), level) << level;
        EXPECT_FALSE(w.shown("Canvas/Levels")) << level;
    }
}

TEST_F(MainMenuTest, AGarageNoticeHidesTwoSecondsAfterTheFirstRefusalNotTheLast) {
    struct Case {
        const char* notice;
        void (*refuse)(MainMenu&);
    };
    // One state leads to both refusals: vehicle 1 costs 5000, one more than the balance, and is
    // not owned, so it can be neither bought nor selected. The lambdas capture nothing, which lets
    // them convert to plain function pointers.
    const Case cases[] = {
        {"Canvas/LowCash", [](MainMenu& m) { m.BuyCar(); }},
        {"Canvas/BuyFirst", [](MainMenu& m) { m.CarSelection(false); }},
    };
    for (const Case& c : cases) {
        Prefs::deleteAll();
        w.open("MainMenu", {{"cash", 4999}});
        menu().counter = 1;
        c.refuse(menu());
        w.seconds(1.0f);
        c.refuse(menu());  // a second refusal a second later starts no new two seconds
        // This makes 1.95 s since the first refusal and 0.95 s since the second. The step after
        // it, to 2.05 s, tells the two rules apart: a timer restarted by the second refusal would
        // keep the notice up until 3 s.
        w.seconds(0.95f);
        EXPECT_TRUE(w.at(c.notice).activeSelf()) << c.notice << " just before two seconds";
        w.seconds(0.1f);
        EXPECT_FALSE(w.at(c.notice).activeSelf()) << c.notice << " just after two seconds";
        w.seconds(1.0f);
        EXPECT_FALSE(w.at(c.notice).activeSelf()) << c.notice;
    }
}

TEST_F(MainMenuTest, BuyingComparesTheBalanceWithThePriceFirst) {
    struct Case {
        int vehicle, cash;
        const char* key;
        int owned;     // the key after BuyCar
        int left;      // "cash" after BuyCar
        bool lowcash;  // the notice shows
    };
    // The prices are 5000, 10000, 15000 and 20000 for vehicles 1 to 4, and a purchase needs more
    // than the price: 5001 buys and leaves 1, while exactly 5000 neither buys nor shows the
    // notice. Vehicle 0 has nothing to buy. The key for vehicle 1 carries no number; those after
    // it are numbered one above the vehicle.
    const Case cases[] = {
        {1, 4999, "bought", 0, 4999, true},    {1, 5000, "bought", 0, 5000, false},
        {1, 5001, "bought", 1, 1, false},      {2, 10001, "bought3", 1, 1, false},
        {3, 15001, "bought4", 1, 1, false},    {4, 20001, "bought5", 1, 1, false},
        {4, 19999, "bought5", 0, 19999, true}, {0, 100, "bought", 0, 100, false},
    };
    for (const Case& c : cases) {
        // Without this, a vehicle bought in an earlier row would count as owned in a later one.
        Prefs::deleteAll();
        w.open("MainMenu", {{"cash", c.cash}});
        menu().counter = c.vehicle;
        menu().BuyCar();
        EXPECT_EQ(w.key(c.key), c.owned) << c.vehicle << " " << c.cash;
        EXPECT_EQ(w.key("cash"), c.left) << c.vehicle << " " << c.cash;
        EXPECT_EQ(w.at("Canvas/LowCash").activeSelf(), c.lowcash) << c.vehicle << " " << c.cash;
    }
}

TEST_F(MainMenuTest, AnOwnedVehicleIsNeverBoughtAgain) {
    // "bought4" belongs to vehicle 3, and 30000 would cover its price of 15000, so the ownership
    // is what stops the purchase. CarSelection then accepts the vehicle and stores its index in
    // "truck".
    w.open("MainMenu", {{"cash", 30000}, {"bought4", 1}});
    menu().counter = 3;
    menu().BuyCar();
    EXPECT_EQ(w.key("cash"), 30000);
    menu().CarSelection(false);
    EXPECT_EQ(w.key("truck"), 3);
}

TEST_F(MainMenuTest, BrowsingStaysWithinTheFiveVehicles) {
    w.open("MainMenu");
    // Five steps from vehicle 0 are one more than it takes to reach the last, and the six steps
    // back are two more than needed, so both ends are pushed against.
    for (int i = 0; i < 5; ++i) menu().right();
    EXPECT_EQ(menu().counter, 4);
    EXPECT_TRUE(w.at("Garage/Truck4").activeSelf());
    EXPECT_FALSE(w.at("Garage/Truck0").activeSelf());
    for (int i = 0; i < 6; ++i) menu().left();
    EXPECT_EQ(menu().counter, 0);
    EXPECT_TRUE(w.at("Canvas/Selection/Info/Info0").activeSelf());
    EXPECT_FALSE(w.at("Canvas/Selection/Info/Info1").activeSelf());
}

TEST_F(MainMenuTest, AShortVehicleArrayLeavesTheGarageAsItIsWithOneLine) {
    w.open("MainMenu");
    // Elements 0 to 2 remain. The counter is set directly, so the step to 4 is the first to look
    // for a missing model.
    menu().Truck.resize(3);
    menu().counter = 3;
    menu().right();  // to vehicle 4, which has no model
    EXPECT_EQ(menu().counter, 4);
    EXPECT_EQ(w.logCount("MainMenu.Truck: no element 4"), 1);
    EXPECT_TRUE(w.at("Canvas/Selection/Info/Info4").activeSelf()) << "its card still shows";
}

TEST_F(MainMenuTest, TheLoadingBarFillsPerFrameAndTheRaceLoadsAfterFourSeconds) {
    w.open("MainMenu");
    menu().StartRace();
    EXPECT_EQ(w.key("RaceController"), 1);
    EXPECT_TRUE(w.shown("Canvas/Loading"));
    // A slow device: 20 frames a second. The bar fills a hundredth per frame.
    w.frames(50, 0.05f);
    // 50 frames at a hundredth each give 0.5. They last 2.5 s, so a bar driven by the four seconds
    // would stand at 0.625.
    EXPECT_NEAR(w.get<Image>("Canvas/Loading/Bar").fillAmount(), 0.5f, 1e-4f);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    // A second start and a second Play while the load is on its way start no second load.
    menu().ChampioshipLoading(2);
    EXPECT_EQ(w.key("RaceController"), 1) << "the running start keeps its controller";
    // 79 frames of 0.05 s make 3.95 s, just short of the load; two more make 4.05 s. A load
    // restarted by the second call would still be waiting then.
    w.frames(29, 0.05f);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    w.frames(2, 0.05f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game Play 1");
}

TEST_F(MainMenuTest, TheBackKeyTogglesTheQuitConfirmationOnlyOnTheMainPage) {
    w.open("MainMenu");
    auto back = [&] {
        w.input().pressKey(KeyCode::Escape);
        // The press takes effect when the menu runs its next frame.
        w.frames(1);
    };
    back();
    EXPECT_TRUE(w.shown("Canvas/Quit"));
    back();
    EXPECT_FALSE(w.shown("Canvas/Quit"));
    menu().ModeSelectionOnOff(true);
    back();
    // The flag is set by this press although the panel stays hidden, so isQuit alone does not tell
    // whether the confirmation is showing.
    EXPECT_TRUE(menu().isQuit);
    EXPECT_FALSE(w.shown("Canvas/Quit"));
}

TEST_F(MainMenuTest, ShareSendsTheIntentOrLogsWithoutATarget) {
    w.open("MainMenu");
    menu().Share();
    const auto& sent = engine::headlessDevice(w.world())->intents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.back().type, "text/plain");
    EXPECT_EQ(sent.back().action, Intent::constant("ACTION_SEND"));
    // With no device service registered, Share has to fall back to the log line instead of calling
    // through a null pointer.
    w->provide<DeviceService>(nullptr);
    menu().Share();
    EXPECT_EQ(w.logCount("MainMenu.Share: no share target"), 1);
}

}  // namespace
