// The launch chain (hop, home screen of both games, splash, tap-to-continue) and the loading
// displays that follow the background loads.
#include <gtest/gtest.h>

#include "game/FlowWorld.h"
#include "game/flow/LoadingPercentage.h"
#include "game/flow/MainHomecontroller.h"
#include "game/flow/MenuManger.h"
#include "game/flow/SplashScene.h"
#include "game/flow/TaptoContinue.h"
#include "game/flow/gamplaymanager.h"
#include "game/shops/TouchWeaponStore.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;
using flow_support::FlowWorld;

namespace {

// What `streetline list`, scene files and scenario expectations see of each class: its fields, by
// name and in declaration order (statics are listed apart).
TEST(FlowTypes, FieldsAreRegisteredInDeclarationOrder) {
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"GameManager",
         {"move", "Levelclear_menu", "Pause_Menu", "GameOver_Menu", "gameplaymenu", "Manager",
          "LevelClearedOnce", "GameOverOnce", "audio", "canvasMain", "playerSounds", "Rand_Numbers"}},
        {"Menu", {"_animator", "_canvasGroup"}},
        {"gamplaymanager", {"CurrentMenu", "gamplaymenu", "loadingmenu", "canvasMain"}},
        {"MenuManger",
         {"Menus", "Loading", "TextureForPost", "CurrentMenu", "PreviousMenu", "Store", "SoundImage",
          "MusicImg", "RemoveAdsButton"}},
        {"LevelSelection", {"Level_Name", "Level_Objective", "Buttons_Textures"}},
        {"SetLevelName", {"myText"}},
        {"SetMissionObjective", {"myText"}},
        {"LoadingPercentage", {"_MyText"}},
        {"LoadingPercentage3", {"Wstore", "_MyText"}},
        {"SoundEffects",
         {"cashRegister", "dieSound", "OriginalMusic", "emptyGun", "emptyGunBool", "missionComplete",
          "missionFailed"}},
        {"AudioPlay", {"Audio_Clip"}},
        {"TouchWeaponStore",
         {"LoadingMenu", "async_Weapn", "Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon1Menu",
          "Weapon2Menu", "Weapon3Menu", "Weapon4Menu", "Weapon1Selected", "Weapon2Selected",
          "Weapon3Selected", "Weapon4Selected", "Weapn1MagazineMenu", "Weapn2MagazineMenu",
          "Weapn3MagazineMenu", "Weapn4MagazineMenu", "messageText"}},
    };
    for (const Case& c : cases) {
        // The lookup uses the registered name, the same string that scene files write as the
        // component type.
        const TypeInfo* t = Registry::instance().find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        std::vector<std::string> names;
        for (const FieldInfo& f : t->fields) names.push_back(f.name);
        // Whole vectors are compared, so a missing, extra, renamed or moved field fails. A new
        // field has to be added to the table at its declared position.
        EXPECT_EQ(names, c.fields) << c.type;
    }
}

TEST(LoadingPercentText, FloorsThePercentOfTheProgress) {
    struct Case {
        float progress;
        const char* text;
    };
    // Rounding is always down: 0.999 gives 99.9 and shows 99%, 0.0149 gives 1.49 and shows 1%. The
    // row for 0.9 guards the arithmetic, since the nearest float lies just below 0.9 and a product
    // kept in higher precision would floor to 89.
    for (Case c : {Case{0.0f, "0%"}, Case{0.3f, "30%"}, Case{0.6f, "60%"}, Case{0.9f, "90%"},
                   Case{0.999f, "99%"}, Case{0.0149f, "1%"}, Case{1.0f, "100%"}})
        EXPECT_EQ(game::loadingPercentText(c.progress), c.text) << c.progress;
}

// The store here has only its prices (the store refuses a scene without them) and its loading panel.
#define STREETLINE_PRICES "{WeaponWorth: 0, Mag0_Worth: 0, Mag1_Worth: 0, Mag2_Worth: 0, Mag3_Worth: 0}"
// Adjacent string literals join into one YAML text, with the price block pasted in once for each
// weapon. Every bar starts at a fill of 0.25, a value that no progress in these tests produces, so
// an untouched bar can be told from one that was set to 0. The store names its own object as its
// loading panel.
const char* kDisplays = R"(
scene: S2
objects:
  - name: Store
    components:
      - Menu
      - TouchWeaponStore: {LoadingMenu: Store, Weapon1: )" STREETLINE_PRICES
                        R"(, Weapon2: )" STREETLINE_PRICES R"(, Weapon3: )" STREETLINE_PRICES
                        R"(, Weapon4: )" STREETLINE_PRICES R"(}
      - CanvasGroup: {}
      - Animator: {controller: panel}
  - {name: MenuLabel, components: [Text: {}]}
  - {name: TapLabel, components: [Text: {}]}
  - {name: GameLabel, components: [Text: {}]}
  - {name: StoreLabel, components: [Text: {}]}
  - name: MenuBar
    components: [Image: {fillAmount: 0.25}, LoadingPercentage: {_MyText: MenuLabel}]
  - name: TapBar
    components: [Image: {fillAmount: 0.25}, LoadingPercentage1: {_MyText: TapLabel}]
  - name: GameBar
    components: [Image: {fillAmount: 0.25}, LoadingPercentage2: {_MyText: GameLabel}]
  - name: StoreBar
    components: [Image: {fillAmount: 0.25}, LoadingPercentage3: {Wstore: Store, _MyText: StoreLabel}]
)";

// The store display reads its handle from the store instance named in `Wstore`, while the menu and
// tap displays follow static handles of their classes. A load started by one owner must therefore
// not move another owner's bar.
TEST(LoadingDisplays, EachFollowsItsOwnLoadAndOnlyThatOne) {
    FlowWorld w;
    w.loadYaml(kDisplays);
    w.frames(1);
    // A display without a load still writes its label, but leaves the fill of its bar as the scene
    // file set it.
    for (const char* label : {"MenuLabel", "TapLabel", "GameLabel", "StoreLabel"})
        EXPECT_EQ(w.get<Text>(label).text, "0%") << label;

    // Leaving the store: the store display moves, the others keep their designer fill and "0%".
    w.get<game::TouchWeaponStore>("Store").LoadLevel();
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 3);
    EXPECT_TRUE(w.panelOpen("Store"));
    // Each frame the display shows the progress it finds in its step; the load advances later in
    // the frame.
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // Read before the frame because the display step runs before the load advances. The
        // progress values found are 0, 0.3 and 0.6, which give the three texts expected below.
        // After three frames the load has not yet replaced this scene, so the store and its labels
        // can still be looked up.
        const float progress = w.get<game::TouchWeaponStore>("Store").async_Weapn->progress();
        w.frames(1);
        seen.push_back(w.get<Text>("StoreLabel").text);
        EXPECT_FLOAT_EQ(w.get<Image>("StoreBar").fillAmount(), progress);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0%", "30%", "60%"}));
    for (const char* label : {"MenuLabel", "TapLabel", "GameLabel"}) EXPECT_EQ(w.get<Text>(label).text, "0%");
    for (const char* bar : {"MenuBar", "TapBar", "GameBar"})
        EXPECT_FLOAT_EQ(w.get<Image>(bar).fillAmount(), 0.25f);
}

TEST(LoadingDisplays, StaticHandlesOutliveTheSceneThatStartedThem) {
    FlowWorld w;
    w.loadYaml("scene: S1\nobjects: []\n");
    w.frames(1);
    // Set directly, without a menu in the scene, because the display depends on the static handle
    // alone and not on the object that normally starts the load.
    game::MenuManger::async2 = SceneManager::loadSceneAsync("Home");
    w.frames(5);
    ASSERT_EQ(SceneManager::activeSceneName(), "Home");
    // A later scene's displays still see that load, finished; the others never had one.
    w.loadYaml(kDisplays);
    w.frames(1);
    // A finished load reports full progress, so the new scene's bar fills at once. The handle is
    // not emptied by loading another scene.
    EXPECT_EQ(w.get<Text>("MenuLabel").text, "100%");
    EXPECT_FLOAT_EQ(w.get<Image>("MenuBar").fillAmount(), 1.0f);
    EXPECT_EQ(w.get<Text>("TapLabel").text, "0%");
    EXPECT_EQ(w.get<Text>("GameLabel").text, "0%");
}

TEST(LaunchChain, TheHopLoadsSceneOneAfterASecond) {
    FlowWorld w;
    w.loadYaml("scene: S0\nobjects: [{name: Hop, components: [next]}]\n");
    // 0.95 s and then 0.1 s enclose the one-second delay, so a hop that comes too early fails as
    // well as one that comes too late.
    w.seconds(0.95f);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 0);
    w.seconds(0.1f);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST(LaunchChain, HomeScreenOfBothGames) {
    FlowWorld w;
    w.loadYaml("scene: SampleScene\nobjects: [{name: Home, components: [MainHomecontroller]}]\n");
    w.get<game::MainHomecontroller>("Home").GangasterGameStart();
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "SplashScene");
    // The first button has left this scene, so it is loaded again to give the second button the
    // same starting point.
    w.loadYaml("scene: SampleScene\nobjects: [{name: Home, components: [MainHomecontroller]}]\n");
    w.get<game::MainHomecontroller>("Home").carGameStart();
    w.frames(1);
    // The scene list has no entry of that name, so the request is logged and the current scene
    // stays active instead of being torn down.
    EXPECT_EQ(SceneManager::activeSceneName(), "SampleScene") << "no racing menu in this list";
    EXPECT_TRUE(w.logged("no scene \"MainMenu\""));
}

TEST(LaunchChain, TheSplashMovesOnThreeSecondsAfterEachCall) {
    FlowWorld w;
    w.loadYaml("scene: S2\nobjects: [{name: Splash, components: [SplashScene]}]\n");
    w.frames(1);
    auto& splash = w.get<game::SplashScene>("Splash");
    splash.LoadScene();
    // Puts the two routines one frame apart, so their loads also finish at different times and the
    // scene can be caught between them.
    w.frames(1);
    splash.LoadScene();  // a second routine while the first still waits
    // Together with the frame above this stays under three seconds from the first call, so neither
    // routine has fired.
    w.seconds(2.95f);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 2);
    // The first load switches to scene 3; the second, started a frame later, builds it again.
    Ref<GameObject> firstBuild;
    // Catches the camera of the first build before the second load replaces it. The limit of 20
    // frames turns a load that never comes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 20 && !firstBuild; ++i) {
        w.frames(1);
        if (SceneManager::activeSceneIndex() == 3) firstBuild = Ref<GameObject>(find("Main Camera"));
    }
    ASSERT_TRUE(firstBuild);
    w.frames(8);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 3);
    // The active index is 3 after both loads, so it cannot show the second one. The reference can:
    // it goes false because the rebuild destroyed the first camera.
    EXPECT_FALSE(firstBuild) << "two loads of the same next scene";
    EXPECT_TRUE(find("Main Camera"));
}

TEST(LaunchChain, TapToContinueLoadsTheNextSceneAfterFiveSeconds) {
    FlowWorld w;
    w.loadYaml(R"(
scene: S3
objects:
  - {name: Tap, components: [TaptoContinue]}
  - {name: Label, components: [Text: {}]}
  - {name: Bar, components: [Image: {}, LoadingPercentage1: {_MyText: Label}]}
)");
    // Nothing is called or pressed here; the component starts its wait by itself when the scene
    // runs.
    w.seconds(4.95f);
    EXPECT_FALSE(game::TaptoContinue::async1);
    EXPECT_EQ(w.get<Text>("Label").text, "0%");
    while (!game::TaptoContinue::async1 && w->timeState().unscaledTime < 5.2) w.frames(1);
    // The loop above stops in the frame where the handle appears, or at 5.2 s of unscaled time, so
    // a load that never starts fails here and does not hang the test.
    ASSERT_TRUE(game::TaptoContinue::async1);
    EXPECT_EQ(game::TaptoContinue::async1->sceneName(), "S4");
    w.frames(1);  // the display shows the progress it finds in its step
    // The load had already advanced once at the end of the frame that started it, so the first
    // progress this display finds is 0.3.
    EXPECT_EQ(w.get<Text>("Label").text, "30%");
    w.frames(5);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 4);
    EXPECT_TRUE(game::TaptoContinue::async1->isDone());
}

}  // namespace
