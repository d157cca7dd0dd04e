// The desktop front end's parts that need no window: settings, screenshot names, the synthesised
// clips, the input mapping and the sound mixer (into SDL's disk audio driver).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/ClipSynth.h"
#include "desktop/DesktopAudio.h"
#include "desktop/DesktopInput.h"
#include "desktop/Screenshots.h"
#include "desktop/Settings.h"
#include "engine/yaml/Yaml.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace desktop;
using platform::KeyCode;
using testing_support::TempDir;

namespace {

// Does not create directories, so the parent must exist. The file is closed when the statement
// ends, ready to be loaded.
void write(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
}

// A missing file is the normal first start: it gives the defaults and reports no problem.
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
    // Must be an ASSERT: the lines below index the list, and a shorter one would be read past its
    // end.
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
    // A single name in the file reads as a list of one, the same form as the list given for
    // Escape.
    EXPECT_EQ(s.keys.at("G"), std::vector<std::string>{"P"});
    EXPECT_EQ(s.keys.at("Escape"), (std::vector<std::string>{"Escape", "Backspace"}));
}

TEST(Settings, SaveIsAtomicAndReadsBack) {
    TempDir d;
    Settings s;
    s.windowWidth = 1024;
    s.fullscreen = true;
    s.masterVolume = 0.25f;
    // The quote inside the second name shows that save() escapes strings so that load() gets them
    // back unchanged.
    s.keys["Escape"] = {"Left Shift", "Q\"x"};
    std::string error;
    // The folder cfg does not exist yet, so save() has to create it.
    ASSERT_TRUE(s.save(d.file("cfg/settings.yaml"), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(d.file("cfg/settings.yaml.tmp")));
    std::vector<std::string> problems;
    const Settings back = Settings::load(d.file("cfg/settings.yaml"), problems);
    // front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(back.windowWidth, 1024);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_FLOAT_EQ(back.masterVolume, 0.25f);
    EXPECT_EQ(back.keys.at("Escape"), (std::vector<std::string>{"Left Shift", "Q\"x"}));
}

TEST(Settings, AFileThatDoesNotParseIsReportedAndLeftAlone) {
    TempDir d;
    // The bracket is never closed, so the whole file fails to parse: one problem, and every
    // setting keeps its default.
    write(d.file("s.yaml"), "window: {width: [\n");
    std::vector<std::string> problems;
    const Settings s = Settings::load(d.file("s.yaml"), problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(s.windowWidth, 1280);
}

TEST(Screenshots, ATakenNameIsNeverOverwritten) {
    TempDir d;
    // freePath() only picks a name. The file does not exist until the test writes it, and from
    // then on the name counts as taken.
    EXPECT_EQ(freePath(d.path(), "ScreenShot-1280X720-0.png"), d.file("ScreenShot-1280X720-0.png"));
    write(d.file("ScreenShot-1280X720-0.png"), "x");
    write(d.file("ScreenShot-1280X720-0-1.png"), "x");
    // The plain name and the one with -1 are taken, so the next number is used, placed before the
    // extension.
    EXPECT_EQ(freePath(d.path(), "ScreenShot-1280X720-0.png"), d.file("ScreenShot-1280X720-0-2.png"));
}

TEST(Screenshots, FolderFollowsTheDesktopsFolders) {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    // Copied into a string because the pointer from getenv() may not outlive the setenv() call
    // below.
    const std::string saved = pictures ? pictures : "";
    setenv("XDG_PICTURES_DIR", "/tmp/pics", 1);
    EXPECT_EQ(screenshotFolder(), "/tmp/pics/streetline");
    // The pictures folder comes first; only without it does the data folder decide, with a
    // subfolder of its own.
    unsetenv("XDG_PICTURES_DIR");
    setenv("XDG_DATA_HOME", "/tmp/data", 1);
    EXPECT_EQ(screenshotFolder(), "/tmp/data/streetline/screenshots");
    if (!saved.empty()) setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
}

// Every clip the content lists has a synthesised WAV of its listed length that is not silent.
TEST(Clips, EveryContentClipIsSynthesisedAtItsLength) {
    const auto doc = engine::yaml::parseFile(testing_support::sourcePath("content/assets.yaml"));
    int clips = 0;
    for (engine::yaml::Node c : doc.root().get("audioClips")) {
        const std::string name(c.get("name").scalar());
        const double length = *c.get("length").asDouble();
        // The samples are floats with two channels interleaved, read at 22050 frames a second. A
        // clip of 1 second gives 44100 floats, and 44100 / 2 / 22050 is 1.0 again.
        const std::vector<float> s =
            loadWav(std::string(STREETLINE_GENERATED_AUDIO) + "/" + name + ".wav", 22050);
        ASSERT_FALSE(s.empty()) << name;
        EXPECT_NEAR(s.size() / 2 / 22050.0, length, 0.001) << name;
        double sum = 0;
        for (float x : s) sum += x * x;
        // The root mean square over both channels; a file of the right length filled with zeros
        // would fail here.
        EXPECT_GT(std::sqrt(sum / s.size()), 0.005) << name << " is silent";
        ++clips;
    }
    // Without this the test would pass on an empty clip list, having checked nothing.
    EXPECT_GT(clips, 5);
}

// Everything but the type and the key symbol stays zero, so the tests show that bindings work from
// the symbol alone.
SDL_Event keyEvent(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

// Coordinates are the window's, with y growing downwards. The button state of a motion event stays
// zero, so a test shows a drag only by sending the button event first.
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
    const auto problems =
        in.bind({{"G", {"P"}}, {"Escape", {"Escape", "Backspace"}}, {"Nope", {"A"}}, {"T", {"Zzz"}}});
    // The two problems are "Nope", which is no game key, and "Zzz", which is no keyboard key. The
    // good bindings still apply.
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
    in.poll(s);
    // keysDown holds only the presses since the last poll, while keysHeld keeps W until its
    // release arrives.
    EXPECT_TRUE(s.keysDown.empty());
    EXPECT_TRUE(has(s.keysHeld, KeyCode::W));
    in.handle(keyEvent(SDL_KEYUP, SDLK_w));
    in.poll(s);
    EXPECT_TRUE(has(s.keysUp, KeyCode::W));
    EXPECT_FALSE(has(s.keysHeld, KeyCode::W));
}

TEST(DesktopInput, AKeyTappedWithinOneFrameIsSeenDownAndHeldOnce) {
    DesktopInput in;
    platform::InputState s;
    in.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    in.handle(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    // Press and release both arrive before this poll. The key must still show as down and held
    // once, or the game would miss a quick tap; the next poll lets it go.
    in.poll(s);
    EXPECT_TRUE(has(s.keysDown, KeyCode::Escape));
    EXPECT_TRUE(has(s.keysHeld, KeyCode::Escape));
    in.poll(s);
    EXPECT_FALSE(has(s.keysHeld, KeyCode::Escape));
}

TEST(DesktopInput, TheLeftButtonIsATouchAndTheRightOneLooks) {
    DesktopInput in;
    // The 720 is the height used to turn y over: a click at window y 20 becomes 720 - 20 = 700.
    in.setScreen(1, 1, 720);
    platform::InputState s;
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 20));
    in.poll(s);
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Began);
    EXPECT_EQ(s.touches[0].position, (platform::Vector2{100, 700}));  // bottom-left origin
    EXPECT_TRUE(s.pointerDown);
    // No event came in between, so the touch stays in the list and only its phase changes.
    in.poll(s);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Stationary);
    in.handle(mouse(SDL_MOUSEMOTION, 0, 110, 30, 10, 10));
    in.poll(s);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Moved);
    // The pointer moved 10 pixels down in the window, from 700 to 690 in game coordinates, so the
    // y difference is negative.
    EXPECT_EQ(s.touches[0].deltaPosition, (platform::Vector2{10, -10}));
    EXPECT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookX)], 0.0f);  // left drag does not look
    in.handle(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 30));
    in.poll(s);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Ended);
    EXPECT_TRUE(s.pointerUp);
    // The ended touch is reported for one poll and then dropped.
    in.poll(s);
    EXPECT_TRUE(s.touches.empty());

    in.setLookSensitivity(2);
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 110, 30));
    in.handle(mouse(SDL_MOUSEMOTION, 0, 115, 27, 5, -3));
    in.poll(s);
    EXPECT_TRUE(s.touches.empty());
    EXPECT_FLOAT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookX)], 1.0f);  // 0.1 a pixel x 2
    EXPECT_FLOAT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookY)], 0.6f);  // mouse up looks up
    // The look axes hold the movement since the last poll, so they return to zero although the
    // right button is still down.
    in.poll(s);
    EXPECT_EQ(s.axes[static_cast<int>(platform::InputAxis::LookX)], 0.0f);
}

TEST(DesktopInput, AClickWithinOneFrameBeginsThenEnds) {
    DesktopInput in;
    platform::InputState s;
    in.handle(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    in.handle(mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5));
    // Both events are in before the first poll, yet Began and Ended come out in separate polls, so
    // the game sees a full touch.
    in.poll(s);
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Began);
    in.poll(s);
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, platform::TouchPhase::Ended);
}

// The mixer plays into SDL's disk audio driver; the file it writes is what a speaker would get.
class Sound : public ::testing::Test {
  protected:
    // Plays `clip` on a source for about half a second with the listener at `volume`; the RMS of
    // what came out.
    double play(const std::string& clip, float volume) {
        // Returns -1 when no audio device opened, which the tests turn into a skip, and 0 when
        // nothing was captured.
        TempDir d;
        const std::string out = d.file("out.raw");
        // SDL reads these variables when the audio device is opened, so they must be set before
        // install().
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        SDL_setenv("SDL_DISKAUDIODELAY", "5", 1);
        {
            testing_support::TestWorld w(engine::Content::load(testing_support::sourcePath("content")));
            DesktopAudio& audio = DesktopAudio::install(w.world(), {STREETLINE_GENERATED_AUDIO});
            if (!audio.deviceOpen()) return -1;
            platform::AudioListener::setVolume(volume);
            auto& o = platform::GameObject::create("Speaker");
            auto& src = o.addComponent<platform::AudioSource>();
            // The sound must start from the play() call below, not by itself.
            src.playOnAwake = false;
            src.clip = platform::Ref<platform::AudioClip>(
                static_cast<platform::AudioClip*>(w->content().findAsset(clip, [](platform::Object* x) {
                    return dynamic_cast<platform::AudioClip*>(x) != nullptr;
                })));
            src.play();
            // At volume 0 the mixer starts no voice at all, instead of mixing one that cannot be
            // heard.
            EXPECT_EQ(audio.voices(), volume > 0 ? 1 : 0);
            // SDL pulls the sound on its own thread, so real time has to pass; stepping frames
            // would not produce samples.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        // Shuts the driver down so that the capture file is complete before it is read, and so
        // that the next test opens the device again with its own file name.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::ifstream f(out, std::ios::binary);
        std::vector<float> samples;
        // The capture is raw 32-bit floats without a header; the loop ends at the first incomplete
        // sample.
        float x;
        while (f.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
        if (samples.empty()) return 0;
        double sum = 0;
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
    // Exactly zero is expected: the capture holds only zeros or nothing, and play() returns 0 for
    // both.
    EXPECT_EQ(rms, 0.0);
}

TEST(DesktopInput, GamepadButtonsAreGameKeys) {
    DesktopInput in;
    platform::InputState s;
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    // The three presses come before one poll and must all show up in it: A as Space, B as Escape
    // and X as F.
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
    // Only A was released, so F stays held.
    EXPECT_TRUE(has(s.keysHeld, KeyCode::F));
}

}  // namespace
