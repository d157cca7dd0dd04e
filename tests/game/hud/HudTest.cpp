// The HUD counters (polled every frame), the energy bar's one seeding, the frame-time read-out,
// screenshots with their numbered names, the time keys, the spinner and the cursor lock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/HeadlessServices.h"
#include "engine/render/HeadlessRender.h"
#include "engine/ui/UiSystem.h"
#include "game/hud/FPSDisplay.h"
#include "game/hud/takeScreenShot.h"
#include "game/shops/ShopWorld.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;
using shop_support::ShopWorld;

namespace {

// Checks small HUD components by writing saved keys or pressing keys, stepping frames, and reading
// back labels, images, captures or the time scale. Saved keys in Prefs are the state shared
// between the tests and the counters, and a change to them shows on the next frame. Three fixtures
// each load their own scene: one for the counters, one for the frame-time label, and one for
// screenshots, time keys, the spinner and the cursor. The headless render and UI services record
// what was captured or drawn, so no window is needed.
const char* kHud = R"(
scene: S5
objects:
  - name: Canvas
    components: [Canvas, RectTransform: {}]
    children:
      - {name: Cash, components: [Text: {text: "-"}, SetCoinsText]}
      - {name: Money, components: [Text: {text: "-"}, SetMoneyText]}
      - {name: Rank, components: [Text: {text: "Rookie"}, SetRankText]}
      - {name: Challenges, components: [Text: {text: "-"}, SetValueChallegesCom]}
      - {name: Energy, components: [Image: {fillAmount: 0.3}, SetEnergyBar]}
)";

class HudTest : public ::testing::Test {
  protected:
    ShopWorld w;
    // Called by the tests rather than from SetUp, so that a test can store keys before the first
    // frame reads them.
    void open() {
        w.loadYaml(kHud);
        w.frames(1);
    }
    std::string text(const std::string& path) { return w.get<Text>(path).text; }
};

TEST_F(HudTest, CountersShowTheKeysAndFollowThemOnTheNextFrame) {
    Prefs::setInt("Cash", 120);
    Prefs::setInt("Coins", 999);
    open();
    EXPECT_EQ(text("Canvas/Cash"), "120") << "the cash counter shows Cash, not Coins";
    EXPECT_EQ(text("Canvas/Money"), "0");
    Prefs::setInt("Cash", -5);
    Prefs::setInt("Money", 42);
    // No frame has run since the key changed, so the old text is still expected. The label changes
    // in the component's step and not at the moment of the write.
    EXPECT_EQ(text("Canvas/Cash"), "120");
    w.frames(1);
    EXPECT_EQ(text("Canvas/Cash"), "-5");
    EXPECT_EQ(text("Canvas/Money"), "42");
}

TEST_F(HudTest, TheRankLabelKeepsItsTextWhileRankIsEmpty) {
    open();
    EXPECT_EQ(text("Canvas/Rank"), "Rookie");
    // An empty stored rank is treated like a missing one: the label keeps whatever it showed last.
    // That is the scene's Rookie at first, and Boss once a real rank has been shown.
    Prefs::setString("Rank", "");
    w.frames(1);
    EXPECT_EQ(text("Canvas/Rank"), "Rookie");
    Prefs::setString("Rank", "Boss");
    w.frames(1);
    EXPECT_EQ(text("Canvas/Rank"), "Boss");
    Prefs::setString("Rank", "");
    w.frames(1);
    EXPECT_EQ(text("Canvas/Rank"), "Boss");
}

// The mission number is appended to the key names. With mission 4 selected the label reads
// CompletedChallenges4, which is not set, and shows 0/0 even though mission 3 has one completed.
// Mission 10 covers a number with two digits.
TEST_F(HudTest, TheChallengeLabelReadsTheSelectedMissionsKeys) {
    Prefs::setInt("MissionSelected", 4);
    Prefs::setInt("CompletedChallenges3", 1);
    open();
    EXPECT_EQ(text("Canvas/Challenges"), "0/0");
    Prefs::setInt("MissionSelected", 3);
    Prefs::setInt("TotalChallenges3", 5);
    w.frames(1);
    EXPECT_EQ(text("Canvas/Challenges"), "1/5");
    Prefs::setInt("MissionSelected", 10);
    Prefs::setInt("CompletedChallenges10", 2);
    Prefs::setInt("TotalChallenges10", 7);
    w.frames(1);
    EXPECT_EQ(text("Canvas/Challenges"), "2/7");
}

// The first run stores an energy of 1 and sets EnergysetFirst to 1, replacing the scene's fill of
// 0.3. From then on the flag blocks the seeding.
TEST_F(HudTest, TheEnergyBarSeedsEnergyOnceAndThenFollowsIt) {
    open();
    EXPECT_FLOAT_EQ(Prefs::getFloat("Energy"), 1.0f);
    EXPECT_EQ(Prefs::getInt("EnergysetFirst"), 1);
    EXPECT_FLOAT_EQ(w.get<Image>("Canvas/Energy").fillAmount(), 1.0f);
    Prefs::setFloat("Energy", 0.25f);
    w.frames(1);
    EXPECT_FLOAT_EQ(w.get<Image>("Canvas/Energy").fillAmount(), 0.25f);
    // A later start leaves the lowered energy alone.
    w.loadYaml(kHud);
    // The saved keys outlive the reload, so the flag is still 1 and the energy stays at 0.25
    // instead of going back to 1.
    w.frames(1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Energy"), 0.25f);
    EXPECT_FLOAT_EQ(w.get<Image>("Canvas/Energy").fillAmount(), 0.25f);
}

// The frame-time read-out.
class FpsTest : public ::testing::Test {
  protected:
    ShopWorld w;
    game::FPSDisplay& fps() { return w.get<game::FPSDisplay>("Fps"); }
    // Expects exactly one label even after many frames, so the list holds what was drawn last and
    // does not grow. The count is checked first because back() on an empty list is undefined.
    const engine::GuiLabel& label() {
        auto& labels = engine::uiSystem(w.world())->gui().labels();
        EXPECT_EQ(labels.size(), 1u);
        return labels.back();
    }
    void SetUp() override { w.loadYaml("scene: S5\nobjects:\n  - {name: Fps, components: [FPSDisplay]}\n"); }
};

// Each frame moves the reading a tenth of the way to the real frame time. Starting from 0, the
// first frame gives 0.1 / 60 s, about 1.67 ms, which prints as 1.7 ms and 600 fps.
TEST_F(FpsTest, TheFirstReadingIsATenthOfTheFirstFrameAndTheErrorShrinksByNineTenths) {
    w.frames(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(fps().deltaTime, 0.1f / 60.0f);
    EXPECT_EQ(label().text, "1.7 ms (600 fps)");
    int frames = 1;
    // After n frames the error is 0.9^n of the frame time. 0.9^21 is about 0.109 and 0.9^22 about
    // 0.098, so the error first drops below a tenth at frame 22.
    while (std::fabs(fps().deltaTime - 1.0f / 60.0f) >= 0.1f / 60.0f) {
        w.frames(1, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 22);
    w.frames(100, 1.0f / 60.0f);
    EXPECT_EQ(label().text, "16.7 ms (60 fps)");
}

TEST_F(FpsTest, AFrozenFrameKeepsTheLastReading) {
    w.frames(30, 0.02f);
    const float before = fps().deltaTime;
    const std::string shown = label().text;
    // With the time scale at 0 the reading must not sink toward 0, as it would if frozen frames
    // were averaged in.
    Time::setTimeScale(0.0f);
    w.frames(5, 0.02f);
    EXPECT_FLOAT_EQ(fps().deltaTime, before);
    EXPECT_EQ(label().text, shown);
    // A reading of zero has no finite rate, so 0 fps is printed instead of the result of a
    // division by zero.
    EXPECT_EQ(game::FPSDisplay::reading(0.0f), "0.0 ms (0 fps)");
}

// Builds its own world because the sizes depend on the screen, and this needs one of 1920 by 1080.
// The font is a tenth of the height, 108, and the box a fiftieth, 21.6, cut to 21.
TEST(FpsRule, TheLabelSizeFollowsTheScreenHeight) {
    engine::WorldOptions o;
    o.content = shop_support::shopContent();
    o.screenWidth = 1920;
    o.screenHeight = 1080;
    engine::World world(std::move(o));
    // The load returns something that tests as true when it fails, hence ASSERT_FALSE.
    ASSERT_FALSE(world.loadSceneDocument(
        engine::yaml::parse("scene: S5\nobjects:\n  - {name: Fps, components: [FPSDisplay]}\n", "t.yaml")));
    world.frame(1.0f / 60.0f);
    const auto& l = engine::uiSystem(world)->gui().labels().at(0);
    EXPECT_FLOAT_EQ(l.rect.x, 0.0f);
    EXPECT_FLOAT_EQ(l.rect.y, 0.0f);
    EXPECT_FLOAT_EQ(l.rect.width, 1920.0f);
    EXPECT_FLOAT_EQ(l.rect.height, 21.0f);
    EXPECT_EQ(l.style.fontSize, 108);
    EXPECT_EQ(l.style.alignment, TextAlign::UpperLeft);
    EXPECT_EQ(l.style.textColor, Color(1, 1, 1, 1));
}

// Screenshots and the time keys.
class ScreenShotTest : public ::testing::Test {
  protected:
    ShopWorld w;
    void SetUp() override {
        w.loadYaml(R"(
scene: S5
objects:
  - {name: Keys, components: [takeScreenShot]}
  - {name: Podium, rotation: [30, 40, 10]}
  - {name: Spinner, components: [rotate: {podium: Podium}]}
  - {name: Cursor, components: [CursorLockHide]}
)");
        w.frames(1);
    }
    std::vector<std::string> captured() {
        std::vector<std::string> names;
        for (const auto& c : engine::headlessRender(w.world())->captures()) names.push_back(c.fileName);
        return names;
    }
    // Presses all the keys before a single frame, so that keys given together are seen in the same
    // step.
    void press(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) w.input().pressKey(k);
        w.frames(1);
    }
};

// The file name carries the screen size, not the picture's: at a superSize of 3 the capture is
// 1280 * 3 = 3840 by 720 * 3 = 2160. The key named number holds the next number to use, so it is 3
// after pictures 0, 1 and 2.
TEST_F(ScreenShotTest, NamesCarryTheScreenSizeAndTheRunningNumber) {
    press({KeyCode::G});
    press({KeyCode::F10});
    press({KeyCode::G, KeyCode::F10});  // both in one frame: one picture
    EXPECT_EQ(captured(), (std::vector<std::string>{"ScreenShot-1280X720-0.png", "ScreenShot-1280X720-1.png",
                                                    "ScreenShot-1280X720-2.png"}));
    EXPECT_EQ(Prefs::getInt("number"), 3);
    EXPECT_EQ(w.get<game::takeScreenShot>("Keys").resolution, "1280X720");
    const auto& first = engine::headlessRender(w.world())->captures().front();
    EXPECT_EQ(first.superSize, 3);
    EXPECT_EQ(first.width, 3840);
    EXPECT_EQ(first.height, 2160);
}

TEST_F(ScreenShotTest, AfterAClearedSaveTakenNamesAreSkippedNotOverwritten) {
    press({KeyCode::G});
    press({KeyCode::G});
    // Clearing the keys sends the running number back to 0 while pictures 0 and 1 still exist. The
    // search steps past both, takes 2 and stores 3.
    Prefs::deleteAll();
    press({KeyCode::G});
    EXPECT_EQ(captured().back(), "ScreenShot-1280X720-2.png");
    EXPECT_EQ(Prefs::getInt("number"), 3);
    // A stored number past the taken ones is used as it stands.
    Prefs::setInt("number", 40);
    press({KeyCode::F10});
    EXPECT_EQ(captured().back(), "ScreenShot-1280X720-40.png");
    EXPECT_EQ(Prefs::getInt("number"), 41);
}

TEST_F(ScreenShotTest, NamesTakenInTheFrontEndsFolderAreSkippedToo) {
    // The window's screenshot folder already holds numbers 0 and 1 from an earlier run.
    engine::headlessRender(w.world())->setCaptureFileCheck([](const std::string& name) {
        return name == "ScreenShot-1280X720-0.png" || name == "ScreenShot-1280X720-1.png";
    });
    press({KeyCode::G});
    EXPECT_EQ(captured(), (std::vector<std::string>{"ScreenShot-1280X720-2.png"}));
    EXPECT_EQ(Prefs::getInt("number"), 3);
}

TEST_F(ScreenShotTest, RFreezesTimeTResumesItAndBothTogetherLeaveItRunning) {
    press({KeyCode::R});
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    press({KeyCode::T});
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // With both keys in one frame the resume wins, whichever key was pressed first.
    press({KeyCode::R, KeyCode::T});
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ScreenShotTest, ThePodiumTurnsThreeDegreesAFrameAboutItsOwnZAxis) {
    // Read after the frame that SetUp ran, so that frame's turn is not counted: 10 more frames at
    // 3 degrees make 30.
    const Quaternion start = w.at("Podium").transform().localRotation();
    w.frames(10, 0.05f);  // per frame, whatever the frame time
    // Multiplying on the right turns about the podium's own axis; on the left it would be the
    // world's axis. The podium is tilted in the scene so that the two results differ.
    const Quaternion expected = start * Quaternion::euler(0, 0, 30);
    EXPECT_TRUE(Quaternion::approxEqual(w.at("Podium").transform().localRotation(), expected, 1e-4f));
    // Tilted, its own z axis is not the world's: a turn about the world z axis ends elsewhere.
    EXPECT_FALSE(Quaternion::approxEqual(w.at("Podium").transform().localRotation(),
                                         Quaternion::euler(0, 0, 30) * start, 1e-3f));
}

TEST_F(ScreenShotTest, TheCursorIsHiddenAndLocked) {
    EXPECT_FALSE(Input::cursorVisible());
    EXPECT_EQ(Input::cursorLockState(), CursorLockMode::Locked);
}

}  // namespace
