// The mission menu: the mission list and its locks, selection, the mission start by scene number,
// the settings toggles and icons, the remove-ads purchase, the clear-save, and the small labels of
// the mission scene.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/device/HeadlessDevice.h"
#include "game/FlowWorld.h"
#include "game/flow/HomeController.h"
#include "game/flow/LevelSelection.h"
#include "game/flow/MenuManger.h"
#include "game/flow/MissionObjectiveText.h"
#include "platform/audio/AudioListener.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;
using flow_support::FlowWorld;
using game::LevelSelection;
using game::MenuManger;

namespace {

// A menu scene with `entries` missions in its list.
std::string menuScene(int entries) {
    // The YAML is put together from text pieces, so the leading spaces in each literal decide
    // which object a piece belongs to. Changing the indentation in one piece moves its content to
    // another parent or makes the scene unreadable.
    std::string s = R"(
scene: Menu
objects:
  - name: Manager
    components:
      - MenuManger: {Menus: [Canvas/Main, Canvas/Settings], Loading: Canvas/Loading, CurrentMenu: Canvas/Main, Store: Canvas/Store, SoundImage: Canvas/Main/Sound, MusicImg: Canvas/Main/Music, RemoveAdsButton: Canvas/Main/RemoveAds}
  - name: Canvas
    components: [Canvas]
    children:
)";
    for (const char* p : {"Main", "Settings", "Loading", "Store"}) {
        std::string extra;
        // Only Main gets children: the two icons and the button that MenuManger refers to, and the
        // two labels that LevelSelection writes. The paths in those components must match the
        // names given here.
        if (std::string(p) == "Main")
            extra = R"(        children:
          - {name: Sound, components: [Image: {}]}
          - {name: Music, components: [Image: {}]}
          - {name: RemoveAds, components: [Image: {}, Button: {}]}
          - {name: Name, components: [Text: {}]}
          - {name: Objective, components: [Text: {}]}
)";
        s += flow_support::panel(p, "      ", extra);
    }
    s += R"(      - name: List
        components:
          - LevelSelection:
              Level_Name: Canvas/Main/Name
              Level_Objective: Canvas/Main/Objective
              Buttons_Textures:
)";
    // The first loop writes the list's entries and the second the objects they point to, so both
    // must build the same names, B0, B1 and so on. With zero entries the field is left without a
    // value, which the refusal test uses.
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        s += "                - {myBtn: Canvas/List/B" + n + ", GraphicsImage: Canvas/List/B" + n +
             "/Picture, LockTexture: Canvas/List/B" + n + "/Lock, LevelName: \"Mission " + n +
             "\", MissionObjective: \"Goal " + n + "\"}\n";
    }
    s += "        children:\n";
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        // Picture and Lock begin inactive, so one found active was switched on by the list itself.
        s += "          - name: B" + n + "\n            components: [Image: {}, Button: {}]\n" +
             "            children:\n              - {name: Picture, active: false}\n" +
             "              - {name: Lock, active: false}\n";
    }
    return s;
}

class MissionMenuTest : public ::testing::Test {
  protected:
    FlowWorld w;
    // Opening again reloads the scene but keeps the stored keys, so tests can set keys first and
    // see how the start steps read them. Keys that the start would correct have to be written
    // after this call.
    void open(int entries = 3) {
        w.loadYaml(menuScene(entries));
        w.frames(1);
    }
    MenuManger& mm() { return w.get<MenuManger>("Manager"); }
    LevelSelection& list() { return w.get<LevelSelection>("Canvas/List"); }
    std::string text(const std::string& path) { return w.get<Text>(path).text; }
};

// A stored progress of 3 is raised to 34 when the list starts. Unlocking includes that index, so
// entries 0 to 34 are open, 35 in all, and entries 35 to 39 stay locked.
TEST_F(MissionMenuTest, EntriesUpToThirtyFourAreAlwaysUnlocked) {
    Prefs::setInt("LevelsCleared", 3);
    open(40);
    EXPECT_EQ(Prefs::getInt("LevelsCleared"), 34);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const std::string b = "Canvas/List/B" + std::to_string(i);
        auto& lock = *w->resolvePath(b + "/Lock");
        auto& button = w.get<Button>(b);
        EXPECT_EQ(lock.activeSelf(), i >= 35);
        // The lock works by leaving the listener out: a locked button has nothing attached, so
        // pressing it cannot change the selection. Exactly one listener on the others also rules
        // out a double registration.
        EXPECT_EQ(button.onClick.listenerCount(), i < 35 ? 1u : 0u);
    }
    // An unlocked button selects its mission; a locked one does nothing.
    w.get<Button>("Canvas/List/B17").onClick.invoke();
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 17);
    EXPECT_EQ(text("Canvas/Main/Name"), "Mission 17");
    w.get<Button>("Canvas/List/B36").onClick.invoke();
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 17);
}

TEST_F(MissionMenuTest, TheListStartsOnTheStoredSelection) {
    Prefs::setInt("MissionSelected", 2);
    open(3);
    EXPECT_EQ(text("Canvas/Main/Name"), "Mission 2");
    EXPECT_EQ(text("Canvas/Main/Objective"), "Goal 2");
    EXPECT_EQ(Prefs::getString("LevelName"), "Mission 2");
    EXPECT_EQ(Prefs::getString("LevelObjective"), "Goal 2");
    // Starting the list shows entry 0's picture and then the stored entry's without hiding the
    // first, so both are active here. Entry 1 was never selected and stays off.
    EXPECT_TRUE(w->resolvePath("Canvas/List/B0/Picture")->activeSelf()) << "entry 0's picture shows first";
    EXPECT_TRUE(w->resolvePath("Canvas/List/B2/Picture")->activeSelf());
    EXPECT_FALSE(w->resolvePath("Canvas/List/B1/Picture")->activeSelf());
}

TEST_F(MissionMenuTest, ASelectionOutsideTheListChangesOnlyTheKey) {
    // A stored mission past the list (as a clear in scene number 9 leaves it) is read as the first
    // mission, the one the list shows, so Start plays what the menu shows.
    Prefs::setInt("MissionSelected", 7);
    open(3);
    // Valid indices for three entries are 0 to 2, so the start rewrites the stored 7 to 0 and not
    // just the label.
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 0);
    EXPECT_EQ(text("Canvas/Main/Name"), "Mission 0");
    EXPECT_EQ(Prefs::getString("LevelName"), "Mission 0");
    // Unlike the start, a direct call stores the index without a range check. Only the labels are
    // guarded: no entry has index -1, so they keep showing mission 0.
    list().MissionSelected(-1);
    EXPECT_EQ(Prefs::getInt("MissionSelected"), -1);
    EXPECT_EQ(text("Canvas/Main/Name"), "Mission 0");
}

TEST_F(MissionMenuTest, AListWithoutEntriesIsRefusedAtItsField) {
    auto err = w.tryLoadYaml(menuScene(0));
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("Buttons_Textures"), std::string::npos) << *err;
    EXPECT_NE(err->find("at least one"), std::string::npos) << *err;
}

TEST_F(MissionMenuTest, InitializeStarsandTicksSelectsTheLastClearedMission) {
    open(3);
    // Progress is set after opening because the start would raise anything lower to 34. The walk
    // selects up to and including the stored number, ending at 12 even though the list has three
    // entries.
    Prefs::setInt("LevelsCleared", 12);
    list().InitializeStarsandTicks();
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 12);
    // A negative count gives the walk no step to make, so the selection from the previous walk
    // remains.
    Prefs::setInt("LevelsCleared", -4);
    list().InitializeStarsandTicks();
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 12) << "nothing to walk through";
}

TEST_F(MissionMenuTest, StartingAMissionLoadsSceneNumberIndexPlusFive) {
    open(3);
    // Index 2 leads to scene number 2 + 5 = 7, the scene named S7.
    list().MissionSelected(2);
    mm().StartMission();
    EXPECT_FALSE(MenuManger::async2) << "a timed call, not at once";
    // StartMission only schedules the load. The first frame makes the call that fills async2 and
    // opens the loading panel, and the later five let the scene change finish.
    w.frames(1);
    ASSERT_TRUE(MenuManger::async2);
    EXPECT_EQ(MenuManger::async2->sceneName(), "S7");
    EXPECT_TRUE(w.panelOpen("Canvas/Loading"));
    w.frames(5);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 7);
}

TEST_F(MissionMenuTest, AMissionWithoutAScenePlaysNothingAndTheMenuStaysUsable) {
    struct Case {
        int entries, mission;
    };
    // Mission 35 is in a list of forty, but scene number 40 does not exist.
    MenuManger::async2.reset();
    open(40);
    Prefs::setInt("MissionSelected", 35);
    // LoadLevel is the direct step, without the delay of StartMission. It finds 35 + 5 = 40
    // outside the scene list and gives up before the loading panel opens, so the player is not
    // left on a loading screen.
    mm().LoadLevel();
    EXPECT_FALSE(MenuManger::async2);
    EXPECT_FALSE(w.panelOpen("Canvas/Loading"));
    EXPECT_TRUE(w.logged("StartMission: mission 35 has no scene"));
    w.frames(5);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
}

TEST_F(MissionMenuTest, AMissionOutsideTheListStartsTheFirstMissionThatTheListShows) {
    // -6 is no index; 3 is not in a list of three (its scene number, 8, is a scene of the list, but
    // not a mission). Written after the list was built, both read as the first mission.
    for (int mission : {-6, 3}) {
        SCOPED_TRACE(mission);
        MenuManger::async2.reset();
        open(3);
        EXPECT_EQ(text("Canvas/Main/Name"), "Mission 0");
        // The key is written after the list has started, since the start would already have turned
        // it into 0. This way LoadLevel has to do the correction itself: it stores 0 and loads
        // scene number 0 + 5 = 5.
        Prefs::setInt("MissionSelected", mission);
        mm().LoadLevel();
        ASSERT_TRUE(MenuManger::async2);
        EXPECT_EQ(Prefs::getInt("MissionSelected"), 0);
        EXPECT_TRUE(w.panelOpen("Canvas/Loading"));
        EXPECT_FALSE(w.logged("has no scene"));
        w.frames(5);
        EXPECT_EQ(SceneManager::activeSceneIndex(), 5);
    }
}

TEST_F(MissionMenuTest, RemovingAdvertsNeedsMoreThanItsPrice) {
    open();
    // The price is 2000 and the comparison is strict. Exactly 2000 is refused and opens the store,
    // while 2001 buys and leaves 1.
    Prefs::setInt("Cash", 2000);
    mm().Remove_Ads();
    EXPECT_EQ(Prefs::getInt("Cash"), 2000);
    EXPECT_EQ(Prefs::getInt("RemoveAds"), 0);
    EXPECT_TRUE(w.panelOpen("Canvas/Store"));

    Prefs::setInt("Cash", 2001);
    mm().Remove_Ads();
    EXPECT_EQ(Prefs::getInt("Cash"), 1);
    EXPECT_EQ(Prefs::getInt("RemoveAds"), 1);
    EXPECT_TRUE(w->resolvePath("Canvas/Main/RemoveAds")->activeSelf()) << "hidden only at the next start";
    // The menu reads RemoveAds when it starts, so a reload is needed before the button disappears.
    open();
    EXPECT_FALSE(w->resolvePath("Canvas/Main/RemoveAds")->activeSelf());
    // Clearing the save brings the button back.
    mm().ClearSaveOk();
    // The whole store is emptied, not only the purchase, so cash, progress and settings go with
    // it.
    EXPECT_TRUE(Prefs::store().keys().empty());
    open();
    EXPECT_TRUE(w->resolvePath("Canvas/Main/RemoveAds")->activeSelf());
}

TEST_F(MissionMenuTest, SoundAndMusicTogglesLeaveOddValuesAlone) {
    open();
    // A stored 0 becomes 1, which dims the icon to 0.4 and silences the volume; a stored 1 becomes
    // 0 and restores both to 1. Values such as 5 or -1 are neither toggled nor applied, so the
    // markers 0.7 and 0.5 survive.
    struct Case {
        int before, after;
        float iconAlpha, volume;
    };
    // The icon and volume start from a marker state so that "unchanged" shows.
    for (Case c :
         {Case{0, 1, 0.4f, 0.0f}, Case{1, 0, 1.0f, 1.0f}, Case{5, 5, 0.7f, 0.5f}, Case{-1, -1, 0.7f, 0.5f}}) {
        SCOPED_TRACE(c.before);
        auto& sound = w.get<Image>("Canvas/Main/Sound");
        auto& music = w.get<Image>("Canvas/Main/Music");
        sound.color.a = 0.7f;
        music.color.a = 0.7f;
        AudioListener::setVolume(0.5f);
        Prefs::setInt("vol", c.before);
        Prefs::setInt("Music", c.before);
        mm().Sound();
        mm().Music();
        EXPECT_EQ(Prefs::getInt("vol"), c.after);
        EXPECT_EQ(Prefs::getInt("Music"), c.after);
        // The toggles change the keys at once, but the icons and the volume are checked only after
        // the menu has had a frame to apply them.
        w.frames(1);
        EXPECT_FLOAT_EQ(sound.color.a, c.iconAlpha);
        EXPECT_FLOAT_EQ(music.color.a, c.iconAlpha);
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.volume);
    }
    // The home screen's toggles behave the same.
    auto& home = w.at("Manager").addComponent<game::HomeController>();
    Prefs::setInt("vol", 0);
    Prefs::setInt("Music", 3);
    home.Sound();
    home.Music();
    EXPECT_EQ(Prefs::getInt("vol"), 1);
    EXPECT_EQ(Prefs::getInt("Music"), 3);
}

TEST_F(MissionMenuTest, PagesAndPanels) {
    open();
    mm().LoadMenubyIndex(1);
    EXPECT_FALSE(w.panelOpen("Canvas/Main"));
    EXPECT_TRUE(w.panelOpen("Canvas/Settings"));
    // The list has two pages, so index 7 matches none. The open page is still closed, which leaves
    // no page showing.
    mm().LoadMenubyIndex(7);
    EXPECT_FALSE(w.panelOpen("Canvas/Main"));
    EXPECT_FALSE(w.panelOpen("Canvas/Settings"));
    mm().othermenuopen(Ref<game::Menu>(w.get<game::Menu>("Canvas/Store")));
    EXPECT_TRUE(w.panelOpen("Canvas/Store"));
    mm().OtherMenu(Ref<game::Menu>(w.get<game::Menu>("Canvas/Store")));
    EXPECT_FALSE(w.panelOpen("Canvas/Store"));
    // An empty reference must be ignored; the test passes if the call returns without throwing.
    mm().OtherMenu(Ref<game::Menu>());
}

TEST_F(MissionMenuTest, LinksQuitAndSceneButtons) {
    open();
    mm().MoreApps();
    mm().Twitter();
    mm().Facebook();
    auto& opened = engine::headlessDevice(w.world())->links();
    ASSERT_EQ(opened.size(), 3u);
    // rfind with position 0 can match only at the very start, so this is a prefix test: a link
    // containing the text further along would fail.
    for (const auto& link : opened) EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
    mm().Load_Level1();
    EXPECT_TRUE(w.logged("level1load"));
    // Load_Level1 writes its log line but changes no scene, and the wait makes sure that no
    // delayed load follows.
    w.seconds(3.5f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    mm().BackToHome();
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Home");
    // The home scene has replaced the menu by now, so the controller is added to an object of the
    // new scene.
    auto& home = w.at("Main Camera").addComponent<game::HomeController>();
    home.OnclickPlaybtn();
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu") << "\"menu\" is the same scene";
}

TEST(MissionObjectiveTextTest, PlaceholderObjectivesForMissionsOneToTwelve) {
    FlowWorld w;
    w.loadYaml(R"(
scene: S5
objects:
  - {name: Label, components: [Text: {text: designer}, MissionObjectiveText]}
  - {name: Name, components: [Text: {}, SetLevelName]}
  - {name: Objective, components: [Text: {}, SetMissionObjective]}
)");
    // These are written after the load but before the first frame, which is when the two labels
    // read them.
    Prefs::setString("LevelName", "Bank job");
    Prefs::setString("LevelObjective", "Rob the bank");
    struct Case {
        int mission;
        const char* text;
    };
    // The order of the rows matters, since each continues from the text the row before left. The
    // first 13 keeps "designer" and the last keeps "Mission twelve Objective", which shows that a
    // number outside 1 to 12 leaves the label as it is.
    const Case cases[] = {{0, "designer"},
                          {13, "designer"},
                          {1, "Mission one Objective"},
                          {7, "Mission seven Objective"},
                          {12, "Mission twelve Objective"},
                          {13, "Mission twelve Objective"}};
    for (Case c : cases) {
        Prefs::setInt("MissionSelected", c.mission);
        // This label follows the key from frame to frame, unlike the name and objective labels,
        // which are filled once.
        w.frames(1);
        EXPECT_EQ(w.get<Text>("Label").text, c.text) << c.mission;
    }
    EXPECT_EQ(w.get<Text>("Name").text, "Bank job");
    EXPECT_EQ(w.get<Text>("Objective").text, "Rob the bank");
    // Shown once: later changes are not followed.
    Prefs::setString("LevelName", "Other");
    w.frames(1);
    EXPECT_EQ(w.get<Text>("Name").text, "Bank job");
}

}  // namespace
