// The desktop front end's parts that need no window: settings, screenshot names, the synthesised
// clips, the input mapping and the sound mixer (into SDL's disk audio driver).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <stb/stb_image.h>

#include "desktop/ClipSynth.h"
#include "desktop/DesktopAudio.h"
#include "desktop/DesktopInput.h"
#include "desktop/Screenshots.h"
#include "desktop/Settings.h"
#include "desktop/TouchOverlay.h"
#include "engine/ui/UiSystem.h"
#include "engine/yaml/Yaml.h"
#include "game/hud/EnterReach.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/input/KeyControls.h"
#include "platform/store/Prefs.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "support/Child.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace desktop;
using platform::KeyCode;
using testing_support::TempDir;

namespace {

// The stream is a temporary that dies at the end of the statement, which flushes and closes the
// file, so a caller can load it on the very next line. An existing file is truncated, which lets
// the loops below reuse one name.
void write(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
}

// A file that does not exist counts as no problem at all, unlike a file that is there but cannot
// be taken, which the later tests expect to be reported.
TEST(Settings, MissingFileGivesTheDefaults) {
    TempDir d;
    std::vector<std::string> problems;
    const Settings s = Settings::load(d.file("none.yaml"), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.windowWidth, 1280);
    EXPECT_TRUE(s.vsync);
    EXPECT_TRUE(s.pauseOnFocusLoss);
}

TEST(Settings, BadValuesAreReportedWithTheirLineAndReplacedByDefaults) {
    TempDir d;
    write(d.file("s.yaml"),
          "window: {width: 1600, height: tall, vsync: maybe}\n"
          "sound: {masterVolume: 2.5}\n"
          "showFps: true\n"
          "colour: red\n"
          "keys: {G: P, Escape: [Escape, Backspace]}\n");
    std::vector<std::string> problems;
    const Settings s = Settings::load(d.file("s.yaml"), problems);
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_NE(problems[0].find("s.yaml:1:"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("window.height"), std::string::npos);
    EXPECT_NE(problems[1].find("window.vsync"), std::string::npos);
    EXPECT_NE(problems[2].find("s.yaml:2:"), std::string::npos) << problems[2];
    EXPECT_NE(problems[3].find("s.yaml:4:1"), std::string::npos) << problems[3];
    EXPECT_EQ(s.windowWidth, 1600);  // good values stay
    EXPECT_EQ(s.windowHeight, 720);
    EXPECT_TRUE(s.vsync);
    EXPECT_EQ(s.masterVolume, 1.0f);
    EXPECT_TRUE(s.showFps);
    // A single name and a list of names are both accepted for a game key, and both end up as a
    // list.
    EXPECT_EQ(s.keys.at("G"), std::vector<std::string>{"P"});
    EXPECT_EQ(s.keys.at("Escape"), (std::vector<std::string>{"Escape", "Backspace"}));
}

TEST(Settings, SaveIsAtomicAndReadsBack) {
    TempDir d;
    Settings s;
    s.windowWidth = 1024;
    s.fullscreen = true;
    s.masterVolume = 0.25f;
    // The name with a quotation mark in it only comes back whole if the writer escapes it. The
    // name with a space checks that a value of two words stays one entry.
    s.keys["Escape"] = {"Left Shift", "Q\"x"};
    std::string error;
    // The test never makes the folder `cfg`, so save has to create it before it writes.
    ASSERT_TRUE(s.save(d.file("cfg/settings.yaml"), error)) << error;
    // The new text goes to a neighbouring `.tmp` name first and then takes the final name. A
    // `.tmp` file still here would mean that the last step did not happen.
    EXPECT_FALSE(std::filesystem::exists(d.file("cfg/settings.yaml.tmp")));
    std::vector<std::string> problems;
    const Settings back = Settings::load(d.file("cfg/settings.yaml"), problems);
    // The message after `<<` is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(back.windowWidth, 1024);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_FLOAT_EQ(back.masterVolume, 0.25f);
    EXPECT_EQ(back.keys.at("Escape"), (std::vector<std::string>{"Left Shift", "Q\"x"}));
}

TEST(Settings, AFileThatDoesNotParseIsReportedAndLeftAlone) {
    TempDir d;
    // The bracket is never closed, so the document as a whole is unreadable. That gives one
    // problem for the file rather than one for each value, and the width stays at its default.
    write(d.file("s.yaml"), "window: {width: [\n");
    std::vector<std::string> problems;
    const Settings s = Settings::load(d.file("s.yaml"), problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(s.windowWidth, 1280);
}

TEST(Settings, TouchControlsModeReadsAndReadsBack) {
    // `mode` is what must be in force after loading `text`, and `problems` is how many complaints
    // that load makes. An unknown word and a list in place of a word both fall back to Auto with
    // one complaint.
    struct Case {
        const char* text;
        TouchControlsMode mode;
        size_t problems;
    };
    TempDir d;
    for (const Case& c :
         {Case{"auto", TouchControlsMode::Auto, 0}, Case{"always", TouchControlsMode::Always, 0},
          Case{"never", TouchControlsMode::Never, 0}, Case{"sometimes", TouchControlsMode::Auto, 1},
          Case{"[never]", TouchControlsMode::Auto, 1}}) {
        SCOPED_TRACE(c.text);
        write(d.file("s.yaml"), std::string("touchControls: ") + c.text + "\n");
        std::vector<std::string> problems;
        const Settings s = Settings::load(d.file("s.yaml"), problems);
        EXPECT_EQ(s.touchControls, c.mode);
        ASSERT_EQ(problems.size(), c.problems);
        // The column in the expected place is that of the value, not of the key: `touchControls: `
        // is 15 characters long, so the value starts in column 16.
        if (c.problems)
            EXPECT_NE(problems[0].find("s.yaml:1:16: touchControls"), std::string::npos) << problems[0];
        // Saving writes the mode in force and not the text that was read. After `sometimes` the
        // second file therefore holds a valid mode, and loading it gives Auto with no problem.
        std::string error;
        ASSERT_TRUE(s.save(d.file("back.yaml"), error)) << error;
        problems.clear();
        EXPECT_EQ(Settings::load(d.file("back.yaml"), problems).touchControls, c.mode);
        EXPECT_TRUE(problems.empty());
    }
}

// Game keys and key names as a player (or a file edited by hand) may write them: each is saved
// and read back as it was.
TEST(Settings, OddKeysAndNamesReadBackAsTheyWereSaved) {
    // Written without quotes, many of these would mean something else in YAML: a comment, a list,
    // an alias, a number, a boolean, null or a line end. The entry with a zero byte is built with
    // its length of 8, because a plain literal would stop at the zero. Two literals are split
    // after a hex escape, since C++ would read the letters c and b that follow as more hex digits.
    const std::vector<std::string> odd = {"",
                                          "plain",
                                          "Left Shift",
                                          "a: b",
                                          "#hash",
                                          "key # comment",
                                          "- dash",
                                          "? question",
                                          "[bracket",
                                          "{brace}",
                                          "&anchor",
                                          "*alias",
                                          "!tag",
                                          "%percent",
                                          "@at",
                                          "`tick",
                                          "|pipe",
                                          ">fold",
                                          "'single'",
                                          "\"double\"",
                                          "back\\slash",
                                          " lead and trail ",
                                          "true",
                                          "null",
                                          "~",
                                          "12",
                                          "0x1F",
                                          "tab\there",
                                          "line\nbreak",
                                          "cr\rhere",
                                          std::string("nul\0byte", 8),
                                          "\x1b[31mred",
                                          "del\x7f",
                                          "\xc2\x85next line",
                                          "\xc2\x9b"
                                          "csi",
                                          "\xe2\x80\xa8line separator",
                                          "\xef\xbb\xbf"
                                          "bom",
                                          "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97"};
    TempDir d;
    for (const std::string& text : odd) {
        SCOPED_TRACE(::testing::PrintToString(text));
        Settings s;
        // The same text stands as a mapping key and as a list entry, because the writer has to
        // quote it correctly in both places. Under G it is also the sole entry of its list.
        s.keys[text] = {text, "Escape"};
        s.keys["G"] = {text};
        // Neither number has a short decimal form. The exact comparisons below hold only if save
        // writes enough digits to bring back the same float, which can take nine significant ones.
        s.masterVolume = 0.123456789f;
        s.lookSensitivity = 1.0f / 3.0f;
        std::string error;
        ASSERT_TRUE(s.save(d.file("settings.yaml"), error)) << error;
        std::vector<std::string> problems;
        const Settings back = Settings::load(d.file("settings.yaml"), problems);
        EXPECT_TRUE(problems.empty()) << problems.front() << "\n" << s.text();
        EXPECT_EQ(back.keys, s.keys) << s.text();
        EXPECT_EQ(back.masterVolume, s.masterVolume);
        EXPECT_EQ(back.lookSensitivity, s.lookSensitivity);
        // A file with this name would mean that save had judged the game's own settings file
        // unreadable and moved it aside.
        EXPECT_FALSE(std::filesystem::exists(d.file("settings.yaml.unread")));
    }
}

// A file the reader cannot take is moved aside (not overwritten) when the game writes its settings.
TEST(Settings, AnUnreadableFileIsKeptAsideBeforeANewOneIsWritten) {
    TempDir d;
    const std::string path = d.file("settings.yaml");
    // Three different reasons to be refused: a tab used as indentation, the same key twice, and a
    // list where the top level must be a mapping.
    const std::vector<std::string> unreadable = {
        "window:\n\twidth: 1600\n", "showFps: true\nshowFps: false\n", "- a list\n- of things\n"};
    for (size_t i = 0; i < unreadable.size(); ++i) {
        SCOPED_TRACE(unreadable[i]);
        write(path, unreadable[i]);
        std::vector<std::string> problems;
        const Settings s = Settings::load(path, problems);
        EXPECT_EQ(problems.size(), 1u);
        std::string error, aside;
        // The load before has only reported the file; it is save that moves it aside and puts the
        // new name into `aside`.
        ASSERT_TRUE(s.save(path, error, &aside)) << error;
        // The kept files of earlier rounds stay in the folder, so the name has to move on:
        // `.unread` for the first, then `.unread-1` and `.unread-2`. Reusing a name would destroy
        // a file kept before.
        const std::string expected = path + ".unread" + (i ? "-" + std::to_string(i) : "");
        EXPECT_EQ(aside, expected);
        std::ifstream kept(expected);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), unreadable[i]);
        // After the save the path holds the new settings, which the reader takes again. The next
        // round then overwrites them with its own bad text.
        EXPECT_TRUE(Settings::readable(path));
    }
    // A readable file is simply replaced.
    std::string error, aside;
    // The file now at the path came from the last round's save, so nothing is worth keeping:
    // `aside` stays empty, and the next free name, `.unread-3`, is not used.
    ASSERT_TRUE(Settings().save(path, error, &aside)) << error;
    EXPECT_EQ(aside, "");
    EXPECT_FALSE(std::filesystem::exists(path + ".unread-3"));
}

// A settings file that is a device, a named pipe or far too large gives the defaults and says why,
// at once: each case runs in a child under an alarm, so a read that blocks fails instead of hanging.
TEST(Settings, OnlyASmallRegularFileIsRead) {
    TempDir d;
    // Opening a named pipe for reading normally waits until somebody opens it for writing, and
    // nobody does here. The load has to find out what kind of file it is without that wait.
    ASSERT_EQ(mkfifo(d.file("pipe.yaml").c_str(), 0600), 0);
    // The device never reaches an end of file, so reading until the end would not stop. Going
    // through a link also checks that the kind of the target counts, not that of the link.
    std::filesystem::create_symlink("/dev/zero", d.file("zero.yaml"));
    {
        // The block closes the stream before the file is loaded. The loop watches the bytes
        // written so far and stops once they reach 1400 * 1024 = 1433600, far above the limit of
        // 65536 that the refusal names.
        std::ofstream big(d.file("big.yaml"));
        big << "keys:\n";
        for (int i = 0; big.tellp() < 1400 * 1024; ++i) big << "  ? [k" << i << "]\n  : [x]\n";
    }
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{"pipe.yaml", "a named pipe"}, Case{"zero.yaml", "a character device"},
                          Case{"big.yaml", "more than the 65536"}}) {
        SCOPED_TRACE(c.file);
        // The child reports through its exit code, since its variables and failed checks do not
        // reach this process. The code is 3 when the message is wrong, 4 when the values are not
        // the defaults and 0 when both are right. A negative code is the signal that ended the
        // child, and 14 is SIGALRM.
        const int code = testing_support::inChild(10, [&] {
            std::vector<std::string> problems;
            const Settings s = Settings::load(d.file(c.file), problems);
            // The one message has to name both the reason and the full path, so that a player
            // knows which file was refused.
            const bool said = problems.size() == 1 && problems[0].find(c.reason) != std::string::npos &&
                              problems[0].find(d.file(c.file)) != std::string::npos;
            if (!said)
                std::fprintf(stderr, "problems: %s\n", problems.empty() ? "none" : problems[0].c_str());
            return !said ? 3 : s.windowWidth == 1280 && s.keys.empty() ? 0 : 4;
        });
        EXPECT_EQ(code, 0) << "3: not refused with the reason, 4: not the defaults, -14: it blocked";
    }
}

// The touch overlay on the first mission's HUD, headless: which keys hide the controls, which
// presses are kept from the game and show them again, what is left undrawn, and the hint strip
// from the bindings as the settings give them.
class Overlay : public ::testing::Test {
  protected:
    // A true result from loadSceneNow counts as a failed load. The fatal check in SetUp then keeps
    // the test body from running on a world without the HUD.
    void SetUp() override {
        ASSERT_FALSE(w->loadSceneNow("Level1"));
        w.frames(60);  // the HUD panel is open
    }
    platform::GameObject& at(const std::string& path) {
        platform::GameObject* o = w->resolvePath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Corners 0 and 2 lie opposite each other, so their average is the middle whatever the size of
    // the rectangle. The result is in the same coordinates that takePress and the UI system's
    // press are given below.
    platform::Vector2 centre(const std::string& path) {
        const auto c = platform::RectTransform::of(at(path))->worldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    // The test framework makes a new fixture object for each test, so each has its own world.
    // Changes to alphas, bindings or scenes in one test do not reach the next.
    testing_support::TestWorld w{engine::Content::load(testing_support::sourcePath("content"))};
    const std::string weapons = "Canvas/HUD/Controls/FootControls/GunControls/Weapons";
};

TEST_F(Overlay, KeysThatPlayAControlHideTheControlsInAutoModeOnly) {
    using A = platform::InputAxis;
    // `keys` and `axes` are what was played, and `shown` is the state expected afterwards. In Auto
    // mode it matters which key it was: Escape, G and F10 together leave the controls in view,
    // while W alone hides them. Never is hidden before anything is played, and Always ignores even
    // a movement key.
    struct Case {
        TouchControlsMode mode;
        std::vector<KeyCode> keys;
        std::vector<A> axes;
        bool shown;
    };
    for (const Case& c :
         {Case{TouchControlsMode::Auto, {KeyCode::W}, {}, false},
          Case{TouchControlsMode::Auto, {KeyCode::Q}, {}, false},  // a driving key
          Case{TouchControlsMode::Auto, {}, {A::LookX}, false},    // the gamepad's stick
          Case{TouchControlsMode::Auto, {KeyCode::Escape, KeyCode::G, KeyCode::F10}, {}, true},
          Case{TouchControlsMode::Auto, {}, {}, true},
          Case{TouchControlsMode::Always, {KeyCode::W}, {A::Vertical}, true},
          Case{TouchControlsMode::Never, {}, {}, false}}) {
        // An overlay remembers that it has been hidden, so each case makes a new one. With a
        // shared one, the W of the first case would still count in the later ones.
        TouchOverlay o(c.mode);
        o.played(w.world(), c.keys, c.axes);
        EXPECT_EQ(o.shown(), c.shown)
            << static_cast<int>(c.mode) << " " << c.keys.size() << " " << c.axes.size();
    }
}

TEST_F(Overlay, APressOnAHiddenControlIsKeptFromTheGameAndShowsThemInAutoMode) {
    // `open` stands for a place on the screen with no touch control under it, so a press there
    // belongs to the game even while the controls are hidden.
    const platform::Vector2 onButton = centre(weapons), open = {640, 400};
    // `taken` tells whether the press is kept from the game. A hidden control swallows a press by
    // mouse or finger, as the player could not see what was there. In Auto mode a finger on open
    // ground brings the controls back but still reaches the game, while a mouse press there
    // changes nothing. Never takes the press yet stays hidden, and Always has nothing hidden to
    // protect.
    struct Case {
        TouchControlsMode mode;
        bool hide;  // a key played first
        platform::Vector2 point;
        bool finger;
        bool taken, shownAfter;
    };
    for (const Case& c : {Case{TouchControlsMode::Auto, false, onButton, false, false, true},
                          Case{TouchControlsMode::Auto, true, onButton, false, true, true},
                          Case{TouchControlsMode::Auto, true, open, false, false, false},
                          Case{TouchControlsMode::Auto, true, open, true, false, true},
                          Case{TouchControlsMode::Never, false, onButton, true, true, false},
                          Case{TouchControlsMode::Always, true, onButton, false, false, true}}) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " hide " << c.hide << " at "
                                          << c.point.x << "," << c.point.y << " finger " << c.finger);
        TouchOverlay o(c.mode);
        // W is a key that hides the controls in Auto mode. In the Always case it is played too, to
        // show that it has no effect there.
        if (c.hide) o.played(w.world(), {KeyCode::W}, {});
        EXPECT_EQ(o.takePress(w.world(), c.point, c.finger), c.taken);
        EXPECT_EQ(o.shown(), c.shownAfter);
    }
}

TEST_F(Overlay, OnlyTheMarkedControlsAreLeftUndrawnAndOnlyWhileHidden) {
    // Gives the drawable part of an object, which is what hides() judges. The path must lead to an
    // object that has a Graphic of some kind, because the pointer is dereferenced directly.
    auto graphic = [&](const std::string& path) -> const platform::Graphic& {
        return *at(path).getComponent<platform::Graphic>();
    };
    TouchOverlay o(TouchControlsMode::Auto);
    // Before a key is played the same button is drawn. Without this check, an overlay that hid the
    // button from the start would pass the rest.
    EXPECT_FALSE(o.hides(graphic(weapons)));
    o.played(w.world(), {KeyCode::W}, {});
    EXPECT_TRUE(o.hides(graphic(weapons)));
    EXPECT_TRUE(o.hides(graphic(weapons + "/Label")));  // what lies on a control goes with it
    EXPECT_TRUE(o.hides(graphic("Canvas/HUD/Controls/DriveControls/Gas")));
    // Two of these share a parent with a control that is hidden: Bullets lies beside Weapons, and
    // BigMapButton beside Gas. Hiding therefore has to go by the mark on a control itself and what
    // lies on it, not by the group it stands in.
    for (const char* kept : {"Canvas/HUD/Controls/Pause", "Canvas/HUD/Cash", "Canvas/HUD/MiniMap",
                             "Canvas/HUD/Controls/FootControls/GunControls/Bullets",
                             "Canvas/HUD/Controls/DriveControls/BigMapButton"})
        EXPECT_FALSE(o.hides(graphic(kept))) << kept;
}

TEST_F(Overlay, TheHintStripNamesTheKeysAsBoundForTheControlsThatCouldTakeATap) {
    // `keys` is bound as the settings would give it, and `hint` is the entry expected in front of
    // the gun controls.
    struct Case {
        std::map<std::string, std::vector<std::string>> keys;
        const char* hint;
    };
    // "Get in" shows only within a vehicle's reach: stand for that by holding it shown.
    platform::GameObject& enter = at("Canvas/HUD/Controls/FootControls/EnterVehicle");
    // The reach component is switched off before the alpha is set, as it could otherwise fade the
    // button out again in the next frame. The one frame that follows lets the change take effect
    // before the strip is asked for.
    enter.getComponent<game::EnterReach>()->setEnabled(false);
    enter.getComponent<platform::CanvasGroup>()->alpha = 1;
    w.frames(1);
    // The text starts with the three spaces that separate two entries, so it can be appended to
    // whatever entry comes first. When nothing comes before it, the check further down cuts them
    // off with substr(3).
    const std::string guns =
        "   Mouse Right/Left Ctrl Aim   Mouse Right/Left Ctrl Lower   Mouse Left Fire   R Reload   1/2/3/4 "
        "Weapons";
    // The second case binds F to two other keys. The strip then names those in the order of the
    // settings and no longer mentions F itself.
    for (const Case& c : {Case{{}, "F Get in"}, Case{{{"F", {"Return", "G"}}}, "Return/G Get in"}}) {
        DesktopInput input;
        input.bind(c.keys);
        TouchOverlay o(TouchControlsMode::Auto);
        EXPECT_EQ(o.hint(w.world(), input), "");  // shown: no strip
        o.played(w.world(), {KeyCode::W}, {});
        EXPECT_EQ(o.hint(w.world(), input), c.hint + guns);
    }
    // Every binding of a control adds its keys to the control's one entry; a control the game
    // does not show (here faded out by a group of its own) is not named, though it takes taps.
    w.get<platform::KeyControls>("Canvas").bindings.push_back({&enter, {KeyCode::G}, {}});
    DesktopInput defaults;
    // In Never mode the controls are hidden from the start, so the strip can be asked for without
    // playing a key first.
    TouchOverlay hidden(TouchControlsMode::Never);
    // The added binding makes G a second key of the same button. Both keys appear in one entry, in
    // the order of the bindings, rather than as two entries for `Get in`.
    EXPECT_EQ(hidden.hint(w.world(), defaults), "F/G Get in" + guns);
    // Only the button's own group is faded here. The entry must vanish while the entries of the
    // guns stay as they were.
    enter.getComponent<platform::CanvasGroup>()->alpha = 0;
    w.frames(1);
    EXPECT_EQ(hidden.hint(w.world(), defaults), guns.substr(3));
    // No refusal means that the button would still accept a tap. This proves that the entry went
    // because the button cannot be seen, and not because it stopped taking taps.
    EXPECT_EQ(engine::uiSystem(w.world())->tapRefusal(enter), std::nullopt);
    // The extra binding and the alpha are put back, so that the pause check below starts from the
    // plain `F Get in` strip.
    w.get<platform::KeyControls>("Canvas").bindings.pop_back();
    enter.getComponent<platform::CanvasGroup>()->alpha = 1;
    w.frames(1);
    // Behind the pause panel no control could take a tap: nothing to name.
    DesktopInput input;
    TouchOverlay o(TouchControlsMode::Never);
    EXPECT_EQ(o.hint(w.world(), input), "F Get in" + guns);
    // A result other than null means that something took the press. The 60 frames after it give
    // the pause panel time to open, and the check that it is active guards against an empty strip
    // for some other reason.
    ASSERT_NE(engine::uiSystem(w.world())->press(centre("Canvas/HUD/Controls/Pause")), nullptr);
    w.frames(60);
    ASSERT_TRUE(at("Canvas/Pause").activeInHierarchy());
    EXPECT_EQ(o.hint(w.world(), input), "");
}

// The racing game's pedals are touch controls too: once the car can be driven the strip names
// each pedal's keys.
TEST_F(Overlay, TheRacingStripNamesEveryPedal) {
    // The progress keys are stored before the race scene is loaded, so they are already in place
    // when its objects start.
    for (const auto& [k, v] : {std::pair{"level", 1}, {"Track", 1}, {"mode", 1}, {"RaceController", 1}})
        platform::Prefs::setInt(k, v);
    ASSERT_FALSE(w->loadSceneNow("Game Play 1"));
    // The strip names a control only when it could take a tap, so the race is given three seconds
    // to reach the point where the car can be driven.
    w.seconds(3);
    DesktopInput input;
    TouchOverlay o(TouchControlsMode::Never);
    // Each entry lists the keys bound to one pedal, joined by a slash, then the pedal's label,
    // with three spaces between entries. Steering left and right are two controls and so have an
    // entry each.
    EXPECT_EQ(o.hint(w.world(), input),
              "W/Up Gas   S/Down Reverse   A/Left Steer left   D/Right Steer right   Space Brake   Left "
              "Shift Boost");
}

TEST(Screenshots, ATakenNameIsNeverOverwritten) {
    TempDir d;
    // With the folder empty the wanted name comes back unchanged, so a number is added only on a
    // clash. Once the plain name and `-1` are taken the answer is `-2`, with the number put before
    // the extension.
    EXPECT_EQ(freePath(d.path(), "ScreenShot-1280X720-0.png"), d.file("ScreenShot-1280X720-0.png"));
    write(d.file("ScreenShot-1280X720-0.png"), "x");
    write(d.file("ScreenShot-1280X720-0-1.png"), "x");
    EXPECT_EQ(freePath(d.path(), "ScreenShot-1280X720-0.png"), d.file("ScreenShot-1280X720-0-2.png"));
}

// A disk that fills up while a picture is written (a file size limit, as a full disk does): the
// write fails, and neither the final name nor the temporary one is left. The same picture
// without the limit is written whole.
TEST(Screenshots, APictureCutShortIsNeverLeftUnderItsName) {
    TempDir d;
    // The picture has 256 * 256 * 4 = 262144 bytes. They have to look random, because an even
    // picture would compress to less than the 4096 bytes allowed below and would be written
    // without an error.
    std::vector<unsigned char> noise(256 * 256 * 4);
    uint32_t x = 1;
    // A simple generator with a fixed start, so each run makes the same picture. Unsigned
    // arithmetic wraps at 32 bits by definition. The top eight bits are used because the low bits
    // of such a generator repeat after a few steps.
    for (unsigned char& b : noise) b = static_cast<unsigned char>((x = x * 1664525u + 1013904223u) >> 24);
    const std::string shot = d.file("ScreenShot-256X256-0.png");
    const int code = testing_support::inChild(30, [&] {
        // Going over the file size limit sends SIGXFSZ, which ends a process by default. With the
        // signal ignored the write fails with an error instead, and that is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is set in the child, so it ends with the child and does not touch the files
        // that this process writes afterwards.
        const rlimit small{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 5;
        std::string error;
        if (writePng(shot, 256, 256, noise, &error)) return 2;
        if (error.find("File too large") == std::string::npos) return 3;
        return std::filesystem::exists(shot) || std::filesystem::exists(shot + ".part") ? 4 : 0;
    });
    EXPECT_EQ(code, 0) << "2: reported as written, 3: no reason given, 4: a file was left behind";

    std::string error;
    // The same pixels and the same name work without the limit. This shows that the child's
    // failure came from the limit, and that nothing left behind stands in the way of a second try.
    ASSERT_TRUE(writePng(shot, 256, 256, noise, &error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* back = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    // Byte 255 * 256 * 4 = 261120 is where the last of the 256 rows given begins. stb_image
    // returns the top row first, so its first byte must equal that one.
    EXPECT_EQ(back[0], noise[255 * 256 * 4]);  // the bottom row given first is the picture's last
    stbi_image_free(back);
    EXPECT_FALSE(std::filesystem::exists(shot + ".part"));
}

TEST(Screenshots, FolderFollowsTheDesktopsFolders) {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    // The value is copied into a string before the variable is changed, because the pointer from
    // getenv may no longer be valid after setenv or unsetenv.
    const std::string saved = pictures ? pictures : "";
    setenv("XDG_PICTURES_DIR", "/tmp/pics", 1);
    EXPECT_EQ(screenshotFolder(), "/tmp/pics/streetline");
    // With no pictures folder named, the answer moves to the data folder. There it gets a
    // `screenshots` folder below the game's own, which the path under the pictures folder does not
    // have.
    unsetenv("XDG_PICTURES_DIR");
    setenv("XDG_DATA_HOME", "/tmp/data", 1);
    EXPECT_EQ(screenshotFolder(), "/tmp/data/streetline/screenshots");
    if (!saved.empty()) setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
}

// Every clip the content lists has a synthesised WAV of its listed length that is not silent.
TEST(Clips, EveryContentClipIsSynthesisedAtItsLength) {
    // The list is read from the content file itself, so a clip added there is checked without a
    // change to this test.
    const auto doc = engine::yaml::parseFile(testing_support::sourcePath("content/assets.yaml"));
    int clips = 0;
    for (engine::yaml::Node c : doc.root().get("audioClips")) {
        const std::string name(c.get("name").scalar());
        const double length = *c.get("length").asDouble();
        const std::vector<float> s =
            loadWav(std::string(STREETLINE_GENERATED_AUDIO) + "/" + name + ".wav", 22050);
        // An empty result is how loadWav reports a failure. Stopping here also keeps the mean
        // further down from dividing by zero.
        ASSERT_FALSE(s.empty()) << name;
        // The samples of two channels lie interleaved, so half of their number is the number of
        // frames. A clip of one second at 22050 frames a second has 44100 values, and 44100 / 2 /
        // 22050 gives 1.0.
        EXPECT_NEAR(s.size() / 2 / 22050.0, length, 0.001) << name;
        double sum = 0;
        for (float x : s) sum += x * x;
        // The root of the mean square is a measure of loudness over the whole clip. A peak would
        // not do, as one stray click in an otherwise empty clip could pass.
        EXPECT_GT(std::sqrt(sum / s.size()), 0.005) << name << " is silent";
        ++clips;
    }
    // If the list were empty or had another name, the loop would check nothing and the test would
    // pass. The count prevents that.
    EXPECT_GT(clips, 5);
}

// A sound file that is not a plain file (a named pipe nobody writes to, a device) is refused at
// once with the reason, never waited on or read without end.
TEST(Clips, AClipThatIsNotAPlainFileIsRefusedAtOnce) {
    testing_support::TempDir dir;
    const std::string pipe = dir.file("pipe.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& file : {pipe, std::string("/dev/zero")}) {
        // The first load runs in a child with a time limit, so a load that waits on the pipe or
        // reads the device without end shows up as a failed code.
        EXPECT_EQ(testing_support::inChild(10, [&] { return loadWav(file, 22050).empty() ? 0 : 1; }), 0)
            << file;
        // The child's log lines stay in the child, so the file is loaded again in this process to
        // read the reason. Clearing the log first keeps the line about the pipe from answering for
        // the device.
        platform::Log::clear();
        loadWav(file, 22050);
        const auto& lines = platform::Log::lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("only regular files are read") != l.npos;
        })) << file;
    }
}

// Fields that are not set stay zero. That includes the repeat count, so a key going down looks
// like a first press and not like one repeated by a held key.
SDL_Event keyEvent(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

// SDL keeps its event kinds in a union, so only the fields that belong to `type` may be filled in.
// The y given here counts from the top of the window, as SDL reports it, and xrel and yrel matter
// for motion alone.
SDL_Event mouse(Uint32 type, Uint8 button, int x, int y, int xrel = 0, int yrel = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.xrel = xrel, e.motion.yrel = yrel;
    } else {
        e.button.button = button, e.button.x = x, e.button.y = y;
    }
    return e;
}

bool has(const std::vector<KeyCode>& v, KeyCode k) {
    return std::find(v.begin(), v.end(), k) != v.end();
}

TEST(DesktopInput, KeysFollowTheBindingsAndUnboundKeysKeepTheirOwn) {
    DesktopInput in;
    // A binding goes from a game key to the names of the keys that press it. `Nope` is no game key
    // and `Zzz` names no key on the keyboard, which makes the two problems. The good bindings in
    // the same call still take effect.
    const auto problems =
        in.bind({{"G", {"P"}}, {"Escape", {"Escape", "Backspace"}}, {"Nope", {"A"}}, {"T", {"Zzz"}}});
    ASSERT_EQ(problems.size(), 2u);
    platform::InputState s;
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_p));
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_w));
    in.poll(s);
    EXPECT_TRUE(has(s.keysDown, KeyCode::G));
    EXPECT_TRUE(has(s.keysDown, KeyCode::Escape));
    EXPECT_TRUE(has(s.keysDown, KeyCode::W));
    EXPECT_FALSE(has(s.keysDown, KeyCode::P));  // P now presses G only
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_g));   // G itself is no longer bound to G
    // keysDown covers just the time since the last poll, so the keys pressed before are gone from
    // it, while keysHeld goes on reporting W until its release has been handled.
    in.poll(s);
    EXPECT_TRUE(s.keysDown.empty());
    EXPECT_TRUE(has(s.keysHeld, KeyCode::W));
    in.handle(keyEvent(SDL_KEYUP, SDLK_w));
    in.poll(s);
    EXPECT_TRUE(has(s.keysUp, KeyCode::W));
    EXPECT_FALSE(has(s.keysHeld, KeyCode::W));
}

// What the keyboard played since the last look, as game keys; the mouse's look is not counted, its
// buttons bound to game keys are (the right button aims: Aim and LeftControl).
TEST(DesktopInput, TheKeysPlayedAreTheGameKeysThatWentDown) {
    DesktopInput in;
    in.bind({{"G", {"P"}}});
    platform::InputState s;
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_p));
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_w));
    in.handle(keyEvent(SDL_KEYUP, SDLK_w));
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10));
    in.handle(mouse(SDL_MOUSEMOTION, 0, 20, 10, 10, 0));
    in.poll(s);
    const DesktopInput::Use use = in.takeUse();
    // The keys come in the order in which they went down. W counts although it was let go before
    // the poll, and the one right button adds both LeftControl and Aim.
    EXPECT_EQ(use.keys, (std::vector<KeyCode>{KeyCode::G, KeyCode::W, KeyCode::LeftControl, KeyCode::Aim}));
    EXPECT_TRUE(use.axes.empty());
    // The motion did reach the game as a look. It is missing from the use alone, so moving the
    // mouse does not count as playing with the keyboard.
    EXPECT_NE(s.axes[static_cast<int>(platform::InputAxis::LookX)], 0.0f);
    EXPECT_TRUE(in.takeUse().keys.empty());  // taken once
}

TEST(DesktopInput, AKeyTappedWithinOneFrameIsSeenDownAndHeldOnce) {
    DesktopInput in;
    platform::InputState s;
    // Both events arrive before the first poll. If the release simply cancelled the press, a quick
    // tap on a slow frame would be lost, so the key is reported down and held for one poll and is
    // gone in the next.
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    in.handle(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    in.poll(s);
    EXPECT_TRUE(has(s.keysDown, KeyCode::Escape));
    EXPECT_TRUE(has(s.keysHeld, KeyCode::Escape));
    in.poll(s);
    EXPECT_FALSE(has(s.keysHeld, KeyCode::Escape));
}

TEST(DesktopInput, TheLeftButtonIsATouchAndTheRightOneLooks) {
    DesktopInput in;
    // The screen height turns SDL's y, counted from the top, into the game's y, counted from the
    // bottom: 720 - 20 = 700.
    in.setScreen(1, 1, 720);
    platform::InputState s;
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 20));
    in.poll(s);
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Began);
    EXPECT_EQ(s.touches[0].position, (platform::Vector2{100, 700}));  // bottom-left origin
    EXPECT_TRUE(s.pointerDown);
    in.poll(s);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Stationary);
    // A relative y of 10 means that the mouse went down the window. With the origin at the bottom
    // the same move is -10.
    in.handle(mouse(SDL_MOUSEMOTION, 0, 110, 30, 10, 10));
    in.poll(s);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Moved);
    EXPECT_EQ(s.touches[0].deltaPosition, (platform::Vector2{10, -10}));
    EXPECT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookX)], 0.0f);  // left drag does not look
    // The end of a touch is reported for exactly one poll, and in the poll after that the list is
    // empty.
    in.handle(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 30));
    in.poll(s);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Ended);
    EXPECT_TRUE(s.pointerUp);
    in.poll(s);
    EXPECT_TRUE(s.touches.empty());

    in.setLookSensitivity(2);
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 110, 30));
    // The mouse moves 5 right and 3 up, which SDL gives as -3. At 0.1 a pixel and a sensitivity of
    // 2 that makes 5 * 0.1 * 2 = 1.0 and 3 * 0.1 * 2 = 0.6.
    in.handle(mouse(SDL_MOUSEMOTION, 0, 115, 27, 5, -3));
    in.poll(s);
    EXPECT_TRUE(s.touches.empty());
    EXPECT_FLOAT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookX)], 1.0f);  // 0.1 a pixel x 2
    EXPECT_FLOAT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookY)], 0.6f);  // mouse up looks up
    // The look axes hold the movement since the last poll, not a position, so without new motion
    // they return to zero.
    in.poll(s);
    EXPECT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookX)], 0.0f);
}

TEST(DesktopInput, AClickWithinOneFrameBeginsThenEnds) {
    DesktopInput in;
    platform::InputState s;
    // Here too both events come before a poll. The end is held back until the next one, as a touch
    // has one phase at a time and the game must see it begin before it ends.
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    in.handle(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5));
    in.poll(s);
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Began);
    in.poll(s);
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Ended);
}

// A positive y is the wheel turned up and a negative one turned down. With the flipped direction
// the sign means the opposite, so a flipped -1 has to act like +1.
SDL_Event wheel(int y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event pad(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

// SDL reports a trigger as an axis from 0 at rest to 32767 when fully pulled. The cases below
// count 30000 as pressed and 8000 as not pressed.
SDL_Event trigger(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// The combat controls' default inputs, each from a fresh start: what goes down, and what must not.
TEST(DesktopInput, CombatInputsPressTheirGameKeysByDefault) {
    // `down` lists keys that must go down and `notDown` keys that must not; others are not looked
    // at. One input can press several game keys, as 1 does with Gun1 and Alpha1.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<KeyCode> down, notDown;
    };
    const Case cases[] = {
        {"R reloads, and is not the game's R",
         {keyEvent(SDL_KEYDOWN, SDLK_r)},
         {KeyCode::Reload},
         {KeyCode::R}},
        {"F6 and F7 are the game's R and T",
         {keyEvent(SDL_KEYDOWN, SDLK_F6), keyEvent(SDL_KEYDOWN, SDLK_F7)},
         {KeyCode::R, KeyCode::T},
         {KeyCode::Reload}},
        {"1 to 4 pick the guns",
         {keyEvent(SDL_KEYDOWN, SDLK_1), keyEvent(SDL_KEYDOWN, SDLK_4)},
         {KeyCode::Gun1, KeyCode::Gun4, KeyCode::Alpha1},
         {KeyCode::Gun2}},
        {"the wheel down steps to the next gun", {wheel(-1)}, {KeyCode::NextGun}, {KeyCode::PreviousGun}},
        {"the wheel up steps back", {wheel(2)}, {KeyCode::PreviousGun}, {KeyCode::NextGun}},
        {"a flipped wheel turns the other way",
         {wheel(-1, true)},
         {KeyCode::PreviousGun},
         {KeyCode::NextGun}},
        {"the right button aims the gun and the camera",
         {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5)},
         {KeyCode::Aim, KeyCode::LeftControl},
         {KeyCode::Fire}},
        {"Left Ctrl aims too", {keyEvent(SDL_KEYDOWN, SDLK_LCTRL)}, {KeyCode::Aim, KeyCode::LeftControl}, {}},
        {"the left trigger aims",
         {trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000)},
         {KeyCode::Aim, KeyCode::LeftControl},
         {KeyCode::Fire}},
        {"a trigger barely touched is not pressed",
         {trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 8000)},
         {},
         {KeyCode::Fire}},
        {"the right trigger fires", {trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)}, {KeyCode::Fire}, {}},
        {"the sticks' presses reload and step the guns",
         {pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSTICK),
          pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSTICK)},
         {KeyCode::Reload, KeyCode::NextGun},
         {}},
    };
    for (const Case& c : cases) {
        // Held keys and the aim last from poll to poll, so each case starts with an input of its
        // own. Otherwise the aim of one case could change what a later one presses.
        DesktopInput in;
        for (const SDL_Event& e : c.events) in.handle(e);
        platform::InputState s;
        in.poll(s);
        for (KeyCode k : c.down) EXPECT_TRUE(has(s.keysDown, k)) << c.what << ": " << platform::keyName(k);
        for (KeyCode k : c.notDown)
            EXPECT_FALSE(has(s.keysDown, k)) << c.what << ": " << platform::keyName(k);
    }
    // A wheel notch is a press within one frame: held once, gone by the next.
    DesktopInput in;
    platform::InputState s;
    in.handle(wheel(-1));
    in.poll(s);
    EXPECT_TRUE(has(s.keysHeld, KeyCode::NextGun));
    in.poll(s);
    EXPECT_FALSE(has(s.keysHeld, KeyCode::NextGun));
    // A trigger let go lets go of its keys.
    in.handle(trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    in.poll(s);
    // The value falls to 100 and not to 0. A trigger that does not quite return to its rest
    // position must still count as let go.
    in.handle(trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 100));
    in.poll(s);
    EXPECT_TRUE(has(s.keysUp, KeyCode::Fire));
    EXPECT_FALSE(has(s.keysHeld, KeyCode::Fire));
}

TEST(DesktopInput, WhileAimingTheLeftButtonFiresInsteadOfTouching) {
    DesktopInput in;
    in.setScreen(1, 1, 720);
    platform::InputState s;
    // The right button has to go down first, because what the left button does is settled at the
    // moment it is pressed.
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 640, 360));
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360));
    in.poll(s);
    EXPECT_TRUE(has(s.keysDown, KeyCode::Fire));
    // The press that fires must not also be a touch or a pointer press, or a shot could press
    // whatever button lies under the mouse.
    EXPECT_TRUE(s.touches.empty());
    EXPECT_FALSE(s.pointerDown);
    // Let go of the aim first: the left button still ends as the Fire it began as.
    in.handle(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 640, 360));
    in.poll(s);
    EXPECT_TRUE(has(s.keysHeld, KeyCode::Fire));
    in.handle(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 360));
    in.poll(s);
    EXPECT_TRUE(has(s.keysUp, KeyCode::Fire));
    EXPECT_TRUE(s.touches.empty());
    // Not aiming, the left button is the touch again.
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360));
    in.poll(s);
    EXPECT_FALSE(has(s.keysDown, KeyCode::Fire));
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_TRUE(s.pointerDown);
    // While aiming with Left Ctrl the mouse looks without a button held.
    in.handle(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 640, 360));
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_LCTRL));
    in.handle(mouse(SDL_MOUSEMOTION, 0, 650, 360, 10, 0));
    in.poll(s);
    // 10 pixels at 0.1 each, with the sensitivity not set here, make 1.0.
    EXPECT_FLOAT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookX)], 1.0f);
}

TEST(DesktopInput, TheMouseInputsAreBoundByNameInTheSettings) {
    DesktopInput in;
    // Naming an input for a game key replaces that key's defaults. Fire therefore loses the left
    // mouse button, and the wheel up moves from PreviousGun to Reload. `Mouse Side` is not a known
    // name and gives the one problem.
    const auto problems =
        in.bind({{"Fire", {"Mouse Middle"}}, {"Reload", {"Wheel Up"}}, {"Gun1", {"Mouse Side"}}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Mouse Side"), std::string::npos);
    EXPECT_EQ(in.keysOf(KeyCode::Fire), std::vector<std::string>{"Mouse Middle"});
    platform::InputState s;
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5));
    in.handle(wheel(1));
    in.poll(s);
    EXPECT_TRUE(has(s.keysDown, KeyCode::Fire));
    EXPECT_TRUE(has(s.keysDown, KeyCode::Reload));
    EXPECT_FALSE(has(s.keysDown, KeyCode::PreviousGun));  // the wheel up went to Reload
    // The left button has no game key now: aimed, it is still the touch.
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    in.poll(s);
    EXPECT_EQ(s.touches.size(), 1u);
}

// The mixer plays into SDL's disk audio driver; the file it writes is what a speaker would get.
class Sound : public ::testing::Test {
  protected:
    // Plays `clip` on a source for about half a second with the listener at `volume`; the RMS of
    // what came out.
    double play(const std::string& clip, float volume) {
        // SDL looks at these variables when the audio device is opened, so they have to be set
        // before the mixer is installed. The delay is the pause between two buffers in
        // milliseconds.
        TempDir d;
        const std::string out = d.file("out.raw");
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        SDL_setenv("SDL_DISKAUDIODELAY", "5", 1);
        {
            // The world lives in a block of its own, so it is gone before audio is shut down and
            // the recorded file is read.
            testing_support::TestWorld w(engine::Content::load(testing_support::sourcePath("content")));
            DesktopAudio& audio = DesktopAudio::install(w.world(), {STREETLINE_GENERATED_AUDIO});
            // A root mean square cannot be negative, so -1 is free to mean that there is no
            // device. The tests that call this skip themselves when they see it.
            if (!audio.deviceOpen()) return -1;
            platform::AudioListener::setVolume(volume);
            auto& o = platform::GameObject::create("Speaker");
            auto& src = o.addComponent<platform::AudioSource>();
            // With the automatic start off, the call to play() below is what starts the clip.
            src.playOnAwake = false;
            // The test passed to findAsset accepts audio clips alone, so an asset of another type
            // with the same name is not taken. That is also what makes the static_cast to
            // AudioClip correct.
            src.clip = platform::Ref<platform::AudioClip>(
                static_cast<platform::AudioClip*>(w->content().findAsset(clip, [](platform::Object* x) {
                    return dynamic_cast<platform::AudioClip*>(x) != nullptr;
                })));
            src.play();
            // At volume zero the mixer is expected to start no voice at all, rather than to mix
            // one that cannot be heard.
            EXPECT_EQ(audio.voices(), volume > 0 ? 1 : 0);
            // SDL asks for sound on a thread of its own, so this thread just has to wait while the
            // file is being written.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        // Shutting audio down lets the next test open the device again with its own file name.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::ifstream f(out, std::ios::binary);
        // The raw file has no header; it is read as a plain run of floats, with the channels taken
        // together, which is enough for a measure of loudness.
        std::vector<float> samples;
        float x;
        while (f.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
        if (samples.empty()) return 0;
        double sum = 0;
        // Each sample is widened to double before it is squared, so a long sum of small values
        // does not lose precision.
        for (float v : samples) sum += double(v) * v;
        return std::sqrt(sum / samples.size());
    }
};

TEST_F(Sound, AClipIsHeardInTheCapturedStream) {
    const double rms = play("mission_complete", 1.0f);
    if (rms < 0) GTEST_SKIP() << "SDL has no disk audio driver here";
    EXPECT_GT(rms, 0.02);
}

TEST_F(Sound, ListenerVolumeZeroIsSilent) {
    const double rms = play("mission_complete", 0.0f);
    if (rms < 0) GTEST_SKIP() << "SDL has no disk audio driver here";
    // The comparison is exact on purpose: silence means samples that are all zero, not merely
    // quiet ones.
    EXPECT_EQ(rms, 0.0);
}

TEST(DesktopInput, GamepadButtonsAreGameKeys) {
    DesktopInput in;
    platform::InputState s;
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    // The three buttons go down within one frame and stand for Space, Escape and F, in that order.
    for (Uint8 b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X}) {
        e.cbutton.button = b;
        in.handle(e);
    }
    in.poll(s);
    EXPECT_TRUE(has(s.keysDown, KeyCode::Space));
    EXPECT_TRUE(has(s.keysDown, KeyCode::Escape));
    EXPECT_TRUE(has(s.keysDown, KeyCode::F));
    e.type = SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    in.handle(e);
    in.poll(s);
    EXPECT_TRUE(has(s.keysUp, KeyCode::Space));
    // Letting go of A ends Space alone. X was not released, so F is still held two polls after its
    // press was handled.
    EXPECT_TRUE(has(s.keysHeld, KeyCode::F));
}

}  // namespace
