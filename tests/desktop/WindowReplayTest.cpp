// Recording in a real window (run under Xvfb by run_xvfb.sh), from the window's own key and mouse
// events: the record key starts a replay and ends it into the data folder, and the replay played
// headless meets every digest of the world the window recorded; the bug-report key writes a folder
// that replays the session since the scene was loaded; and a replay watched in the window pauses,
// steps and plays at four times the speed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "desktop/DesktopApp.h"
#include "engine/Replay.h"
#include "engine/Scenario.h"
#include "kits/vehicles/TrafficPath.h"
#include "kits/vehicles/VehicleController.h"
#include "platform/core/GameObject.h"
#include "support/LapDriver.h"
#include "tests/desktop/DesktopSupport.h"

using desktop_test::boxOf;
using desktop_test::clickOn;
using desktop_test::driveKeys;
using desktop_test::find;
using desktop_test::key;
using desktop_test::WindowFixture;
namespace fs = std::filesystem;

namespace {

class WindowReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!desktop::displayAvailable())
            GTEST_SKIP() << "no X server (DISPLAY is not set): run under run_xvfb.sh";
    }
};

void tapKey(WindowFixture& f, SDL_Keycode k) {
    key(f, true, k);
    f.frames(1);
    key(f, false, k);
    f.frames(1);
}

void hold(WindowFixture& f, SDL_Keycode k, int frames) {
    key(f, true, k);
    f.frames(frames);
    key(f, false, k);
    f.frames(1);
}

auto withData(const std::string& folder) {
    return [folder](engine::WorldOptions&, desktop::DesktopOptions& o) { o.dataFolder = folder; };
}

// Plays `replay` headless: it passes with every digest equal (at least one a second).
void replaysHeadless(const std::string& replay, double seconds) {
    const engine::ScenarioResult r = engine::ScenarioRunner::run(replay, {});
    ASSERT_TRUE(r.passed) << r.failure;
    static const std::regex re(R"(replayed (\d+) frames, (\d+) digests equal)");
    long frames = -1, digests = -1;
    for (const std::string& line : r.trace)
        if (std::smatch m; std::regex_search(line, m, re))
            frames = std::stol(m[1]), digests = std::stol(m[2]);
    const engine::ReplayPlayback recorded(engine::replayInputPath(replay));
    EXPECT_EQ(frames, static_cast<long>(recorded.frameCount()));
    EXPECT_EQ(digests, static_cast<long>(recorded.digestCount()));
    EXPECT_GE(digests, static_cast<long>(seconds));
}

}  // namespace

// A mission: F9, walk (D, W), get into the red car (F), drive off (W, A), aim and fire with the
// mouse, F9 again.
TEST_F(WindowReplay, AMissionPlayedFromTheWindowReplaysHeadlessWithEveryDigestEqual) {
    testing_support::TempDir data;
    std::string replay;
    {
        WindowFixture f("Level1", false, {}, withData(data.path()));
        ASSERT_EQ(f.startError, "");
        f.frames(30);
        tapKey(f, SDLK_F9);
        ASSERT_TRUE(f.app->recorder()->recording());
        hold(f, SDLK_d, 180);
        hold(f, SDLK_w, 100);
        f.frames(5);
        hold(f, SDLK_f, 2);
        f.frames(60);
        key(f, true, SDLK_w);
        f.frames(60);
        hold(f, SDLK_a, 40);
        key(f, false, SDLK_w);
        f.frames(30);
        f.click(900, 200);
        f.frames(30);
        tapKey(f, SDLK_F9);
        EXPECT_FALSE(f.app->recorder()->recording());
        replay = data.file("replays/replay-1.yaml");
        ASSERT_TRUE(fs::exists(replay));
        ASSERT_TRUE(fs::exists(data.file("replays/replay-1.input")));
    }
    replaysHeadless(replay, 8);
}

// A race: F9 on the racing menu, Play and Championship clicked, the lap driven from the keys for
// a while, F9.
TEST_F(WindowReplay, ARaceFromTheMenuReplaysHeadlessWithEveryDigestEqual) {
    testing_support::TempDir data;
    std::string replay;
    {
        WindowFixture f("MainMenu", false, {}, withData(data.path()));
        ASSERT_EQ(f.startError, "");
        desktop_test::drawAtLowQuality(f);
        f.frames(10);
        tapKey(f, SDLK_F9);
        clickOn(f, "Canvas/Main/Footer/Play");
        clickOn(f, "Canvas/Modes/Championship");
        for (int i = 0; i < 400 && f.app->world().activeSceneName() != "Game Play 1"; ++i) f.frames(1);
        ASSERT_EQ(f.app->world().activeSceneName(), "Game Play 1");
        f.frames(190);
        testing_support::LapDriver driver;
        auto* line = find("Track2/PathOuter")->getComponent<kits::TrafficPath>();
        for (size_t i = 0; i < line->count(); ++i) driver.line.push_back(line->waypoint(i));
        platform::GameObject* car = find("Player");
        auto* controller = car->getComponent<kits::VehicleController>();
        testing_support::DriverKeys held;
        for (int frame = 0; frame < 600; ++frame) {
            const auto& t = car->transform();
            const auto k = driver.keys(t.position(), t.forward(), controller->forwardVelocity());
            driveKeys(f, k, held);
            f.frames(1);
        }
        EXPECT_GT(controller->speed, 30.0f) << "the race was not driven";
        tapKey(f, SDLK_F9);
        replay = data.file("replays/replay-1.yaml");
        ASSERT_TRUE(fs::exists(replay));
    }
    replaysHeadless(replay, 15);
}

// F8 in a mission: a folder with the replay since the scene was loaded, a screenshot, the log's
// tail, the settings and the version; `run FOLDER` replays it.
TEST_F(WindowReplay, TheBugReportKeyWritesAFolderThatReplays) {
    testing_support::TempDir data;
    std::string report;
    {
        WindowFixture f("Level1", false, {}, withData(data.path()));
        ASSERT_EQ(f.startError, "");
        hold(f, SDLK_d, 120);
        hold(f, SDLK_w, 60);
        tapKey(f, SDLK_F8);
        report = data.file("reports/report-1");
        ASSERT_TRUE(fs::is_directory(report));
    }
    for (const char* file :
         {"replay.yaml", "replay.input", "screenshot.png", "log.txt", "settings.yaml", "about.txt"})
        EXPECT_TRUE(fs::exists(report + "/" + file)) << file;
    const desktop_test::Picture shot = desktop_test::Picture::read(report + "/screenshot.png");
    EXPECT_GT(shot.width, 0);
    std::ifstream about(report + "/about.txt");
    std::string first;
    std::getline(about, first);
    EXPECT_EQ(first, "streetline " + engine::gameVersion());
    std::ifstream log(report + "/log.txt");
    const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logText.find("scene Level1"), std::string::npos) << logText;
    replaysHeadless(report + "/replay.yaml", 3);
    const engine::ScenarioResult folder = engine::ScenarioRunner::run(report, {});
    EXPECT_TRUE(folder.passed) << folder.failure;
}

// Watching: Space pauses, Period steps one frame, 4 plays four frames a window frame, and the
// replay reaches its end with every digest equal.
TEST_F(WindowReplay, AReplayWatchedInTheWindowPausesStepsAndSpeedsUp) {
    testing_support::TempDir data;
    const std::string replay = data.file("walk.yaml");
    engine::ScenarioRunner::Options rec;
    rec.record = replay;
    ASSERT_TRUE(engine::ScenarioRunner::run(
                    testing_support::sourcePath("tests/scenarios/missions/level06_escape.yaml"), rec)
                    .passed);
    engine::ReplayScenario opened =
        engine::openReplayScenario(replay, testing_support::sourcePath("content"), false);
    ASSERT_EQ(opened.scene, "Level6");
    std::shared_ptr<engine::ReplayPlayback> playback = opened.playback;
    const size_t total = playback->frameCount();
    WindowFixture f("Level6", false, {}, [&](engine::WorldOptions& w, desktop::DesktopOptions& o) {
        w.store = std::move(opened.store);
        w.seed = opened.seed;
        o.replay = playback;
    });
    EXPECT_EQ(f.app->world().store().getInt("Mags0"), 2);
    ASSERT_EQ(f.startError, "");
    f.frames(10);
    EXPECT_EQ(playback->framesPlayed(), 10u);
    tapKey(f, SDLK_SPACE);
    const size_t paused = playback->framesPlayed();
    f.frames(20);
    EXPECT_TRUE(f.app->watchPaused());
    EXPECT_EQ(playback->framesPlayed(), paused);
    tapKey(f, SDLK_PERIOD);
    EXPECT_EQ(playback->framesPlayed(), paused + 1);
    tapKey(f, SDLK_4);
    tapKey(f, SDLK_SPACE);
    const size_t before = playback->framesPlayed();
    f.frames(10);
    EXPECT_EQ(playback->framesPlayed(), before + 40);
    EXPECT_EQ(f.app->watchSpeed(), 4.0);
    tapKey(f, SDLK_c);
    EXPECT_TRUE(f.app->freeCamera());
    for (int i = 0; i < 2000 && !f.app->watchDone(); ++i) f.frames(1);
    EXPECT_TRUE(f.app->watchDone());
    EXPECT_EQ(f.app->watchFailure(), "");
    EXPECT_EQ(playback->framesPlayed(), total);
}
