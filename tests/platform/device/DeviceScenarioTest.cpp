// The scenario expectations of the audio, render and device services, passing and failing.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Scenario.h"
#include "platform/device/Application.h"
#include "platform/device/BusyIndicator.h"
#include "platform/device/Intent.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/render/ScreenCapture.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// Buttons a designer would bind, each using one device call.
struct DsPanel : Behaviour {
    // Registered as a field, so a scenario step can replace it; MoreApps and Share then use the
    // new text.
    std::string link = "https://example.com/more";
    // Grows by one for each update in which the key reads as held, and is read back through a
    // field expectation.
    int heldFrames = 0;
    void MoreApps() { Application::openURL(link); }
    // The file scheme is refused by openURL, so this call should leave a log line and no recorded
    // link.
    void Bad() { Application::openURL("file:///etc/passwd"); }
    // Builds the intent one property at a time and then hands it to the current activity; starting
    // it is what makes the share expectation see it.
    void Share() {
        Intent i;
        i.setAction(Intent::constant("ACTION_SEND"));
        i.setType("text/plain");
        i.putExtra(Intent::constant("EXTRA_SUBJECT"), "Streetline");
        i.putExtra(Intent::constant("EXTRA_TEXT"), link);
        Activity::current().startActivity(i);
    }
    void Shot() { ScreenCapture::captureScreenshot("ScreenShot-1280X720-0.png", 3); }
    void Low() { QualitySettings::setQualityLevel(0); }
    void Load() {
        BusyIndicator::setStyle(BusyIndicatorStyle::Large);
        BusyIndicator::start();
    }
    void Portrait() { Screen::setOrientation(ScreenOrientation::Portrait); }
    void Hide() {
        Input::setCursorVisible(false);
        Input::setCursorLockState(CursorLockMode::Locked);
    }
    void update() override {
        if (Input::getKey(KeyCode::LeftShift)) ++heldFrames;
    }
    static void reflect(Reflect<DsPanel>& r) {
        // The names given here are the ones scenarios write: "call: Panel.Share" reaches an op,
        // while "set" and "expect: field" reach a field. Renaming one means changing the steps
        // that use it.
        r.field("link", &DsPanel::link)
            .field("heldFrames", &DsPanel::heldFrames)
            .op("MoreApps", &DsPanel::MoreApps)
            .op("Bad", &DsPanel::Bad)
            .op("Share", &DsPanel::Share)
            .op("Shot", &DsPanel::Shot)
            .op("Low", &DsPanel::Low)
            .op("Load", &DsPanel::Load)
            .op("Portrait", &DsPanel::Portrait)
            .op("Hide", &DsPanel::Hide);
    }
};

class DeviceScenario : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    // Writes a one-object scene and a scenario next to each other in the temporary directory and
    // runs the scenario. The steps text is pasted below the "steps:" key, so it must consist of
    // indented list items ending in a newline.
    engine::ScenarioResult run(const std::string& steps) {
        // The scene names DsPanel, so the type has to be registered before the runner loads it.
        Registry::instance().component<DsPanel>("DsPanel");
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the runner opens it. Opening also truncates, so a later run in the same test replaces
        // the earlier text.
        std::ofstream(dir.file("panel.yml"))
            << "scene: Panel\nobjects:\n  - name: Panel\n    components: [DsPanel: {}]\n";
        std::ofstream(dir.file("s.yaml")) << "file: panel.yml\nsteps:\n" << steps;
        engine::ScenarioRunner::Options o;
        o.contentRoot = testing_support::sourcePath("tests/fixtures");
        return engine::ScenarioRunner::run(dir.file("s.yaml"), o);
    }
};

// Checks the defaults, makes the calls, then checks their effects in one block. Links and captures
// count from the previous expect, so the block that follows sees empty lists although nothing was
// undone, and the two later MoreApps calls form a list of their own. The extras show that a key
// may be given by its constant's name or by the full string.
TEST_F(DeviceScenario, EveryExpectationHoldsWhenTheCallsWereMade) {
    auto r = run(R"(
  - expect: {link: [], quality: 2, orientation: LandscapeLeft, busy: {style: DontShow, running: false},
             cursor: {visible: true, lock: None}, captured: []}
  - call: Panel.MoreApps
  - call: Panel.Bad
  - call: Panel.Share
  - call: Panel.Shot
  - call: Panel.Low
  - call: Panel.Load
  - call: Panel.Portrait
  - call: Panel.Hide
  - frames: 1
  - expect:
      link: "https://example.com/more"
      share: {type: text/plain, action: ACTION_SEND, class: android.content.Intent,
              extras: {EXTRA_SUBJECT: Streetline, android.intent.extra.TEXT: "https://example.com/more"}}
      captured: [ScreenShot-1280X720-0.png]
      quality: 0
      busy: {style: Large, running: true}
      orientation: Portrait
      cursor: {visible: false, lock: Locked}
      log: ["Application.openURL: refused \"file:///etc/passwd\": only http and https links open"]
  - expect: {link: [], captured: []}
  - call: Panel.MoreApps
  - set: {Panel.link: "https://example.com/dev"}
  - call: Panel.MoreApps
  - expect: {link: ["https://example.com/more", "https://example.com/dev"]}
  - hold: LeftShift
  - frames: 4
  - release: LeftShift
  - frames: 3
  - expect: {field: {Panel.heldFrames: 5}}
)");
    EXPECT_TRUE(r.passed) << r.failure;
}

TEST_F(DeviceScenario, FailuresSayWhatWasExpectedAndWhatWasSeen) {
    struct Case {
        const char* steps;
        // Matched as a part of the failure text, so a row may give just the beginning, as the
        // listener row does.
        const char* message;
    };
    // The rows cover a wrong value, a missing record and an unknown name. In the third, an empty
    // expect stands between the call and the check: even a block without expectations moves the
    // starting point, so the link opened before it is no longer seen. The EXTRA_TITLE row shows
    // that a constant's name is turned into its full string before the lookup.
    const Case cases[] = {
        {"  - expect: {link: \"https://example.com/more\"}\n",
         "link: expected https://example.com/more, saw no link"},
        {"  - call: Panel.MoreApps\n  - expect: {link: \"https://other.example\"}\n",
         "link: expected https://other.example, saw https://example.com/more"},
        {"  - call: Panel.MoreApps\n  - expect: {}\n  - expect: {link: [\"https://example.com/more\"]}\n",
         "link: expected [https://example.com/more], saw []"},
        {"  - expect: {share: {type: text/plain}}\n", "share: no intent was started since the last expect"},
        {"  - call: Panel.Share\n  - expect: {share: {type: text/html}}\n",
         "share.type: expected text/html, saw text/plain"},
        {"  - call: Panel.Share\n  - expect: {share: {extras: {EXTRA_TITLE: x}}}\n",
         "share.extras: the intent has no extra android.intent.extra.TITLE"},
        {"  - expect: {played: [beep]}\n", "played: expected 1 clip(s), 0 started; saw []"},
        {"  - call: Panel.Shot\n  - expect: {captured: [a.png]}\n",
         "captured: expected [a.png], saw [ScreenShot-1280X720-0.png]"},
        {"  - expect: {quality: 1}\n", "quality: expected 1, saw 2"},
        {"  - expect: {busy: {running: true}}\n", "busy.running: expected true, saw false"},
        {"  - expect: {orientation: Sideways}\n", "orientation: unknown value Sideways"},
        {"  - expect: {cursor: {lock: Locked}}\n", "cursor.lock: expected Locked, saw None"},
        {"  - expect: {listener: {volume: 0.5}}\n", "listener.volume: expected 0.5"},
        {"  - hold: Shift\n", "hold: unknown key Shift"},
    };
    for (const Case& c : cases) {
        // Names the failing row by its steps, since the rows share the same assertions.
        SCOPED_TRACE(c.steps);
        auto r = run(c.steps);
        EXPECT_FALSE(r.passed);
        EXPECT_NE(r.failure.find(c.message), std::string::npos) << r.failure;
    }
}

// Sounds, against the game's content (its menu clips) and the sound scenario's scene.
TEST(SoundScenario, PlayedAndMutedCompareClipsObjectsAndOneShots) {
    testing_support::TempDir dir;
    struct Case {
        // Pasted after "expect:" on one line, so it has to be a YAML mapping in braces.
        const char* expect;
        const char* message;  // empty: passes
    };
    // An entry is either a clip name or a mapping that checks just the properties it lists.
    // Positions in messages count from 1. An unknown property such as volume is refused rather
    // than skipped, so a misspelt one cannot pass unnoticed.
    const Case cases[] = {
        {"{played: [menu_music], muted: []}", ""},
        {"{played: [{clip: menu_music, object: Main Camera, oneShot: false}]}", ""},
        {"{played: [{object: Buttons}]}",
         "played: expected object Buttons at 1; saw [menu_music (on Main Camera)]"},
        {"{played: [{oneShot: true}]}", "played: expected oneShot true at 1"},
        {"{played: [button_click]}", "played: expected button_click at 1"},
        {"{played: []}", "played: expected 0 clip(s), 1 started"},
        {"{muted: [menu_music]}", "muted: expected 1 clip(s), 0 started; saw []"},
        {"{played: [{volume: 1}]}", "played: unknown entry volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        std::ofstream(dir.file("s.yaml"))
            << "file: " << testing_support::sourcePath("tests/scenarios/services/sound.scene.yml")
            << "\nsteps:\n  - frames: 1\n  - expect: " << c.expect << "\n";
        engine::ScenarioRunner::Options o;
        // menu_music is defined in the game's content, so the fixtures used by the tests above
        // would not do here.
        o.contentRoot = testing_support::sourcePath("content");
        auto r = engine::ScenarioRunner::run(dir.file("s.yaml"), o);
        // A row with an empty message is one that should pass, so the outcome is compared with the
        // emptiness of the text.
        EXPECT_EQ(r.passed, std::string(c.message).empty()) << r.failure;
        // Also holds for passing rows, because searching for an empty string succeeds at position
        // 0.
        EXPECT_NE(r.failure.find(c.message), std::string::npos) << r.failure;
    }
}

}  // namespace
