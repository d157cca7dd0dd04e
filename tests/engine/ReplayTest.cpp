#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/Content.h"
#include "engine/Files.h"
#include "engine/GhostFiles.h"
#include "engine/HeadlessServices.h"
#include "engine/Replay.h"
#include "engine/ReplayFormat.h"
#include "engine/Scenario.h"
#include "engine/ScriptedInput.h"
#include "engine/render/HeadlessRender.h"
#include "support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string scenarioPath(const std::string& rel) {
    return std::string(STREETLINE_SOURCE_DIR) + "/tests/scenarios/" + rel;
}

// "replayed N frames, M digests equal" from a replay's trace.
std::pair<long, long> replayedCounts(const ScenarioResult& r) {
    static const std::regex re(R"(replayed (\d+) frames, (\d+) digests equal)");
    for (const std::string& line : r.trace) {
        std::smatch m;
        if (std::regex_search(line, m, re)) return {std::stol(m[1]), std::stol(m[2])};
    }
    return {-1, -1};
}

// ---- the input file -------------------------------------------------------------------------

platform::InputState inputWith(std::initializer_list<platform::KeyCode> down,
                               std::initializer_list<platform::KeyCode> held,
                               std::vector<platform::Touch> touches = {}, platform::Vector2 pointer = {},
                               uint8_t buttons = 0, std::array<float, 4> axes = {}) {
    platform::InputState s;
    s.keysDown = down;
    s.keysHeld = held;
    s.touches = std::move(touches);
    s.pointer = pointer;
    s.pointerDown = buttons & 1;
    s.pointerHeld = buttons & 2;
    s.pointerUp = buttons & 4;
    for (int i = 0; i < 4; ++i) s.axes[i] = axes[static_cast<size_t>(i)];
    return s;
}

TEST(ReplayFormat, WhatIsWrittenReadsBackFrameByFrame) {
    using K = platform::KeyCode;
    ReplayStart start;
    start.clock.time.time = 12.25;
    start.clock.time.unscaledTime = 13.5;
    start.clock.time.frameCount = 810;
    start.clock.accumulator = 0.0123;
    start.clock.recentDeltas = {0.016f, 0.017f};
    start.random = {{1, 2, 3, 0xffffffffffffffffull}};
    start.cursorVisible = false;
    start.cursorLock = platform::CursorLockMode::Locked;
    start.screenWidth = 1920;
    start.screenHeight = 1080;
    start.statics = {{"GameManager.GameOver", ReplayStatic::Bool, 1, 0, ""},
                     {"Counter.counter", ReplayStatic::Int, -42, 0, ""},
                     {"Note.text", ReplayStatic::String, 0, 0, "a \"quoted\" line"}};
    start.ghostsShown = false;
    start.qualityLevel = 0;
    start.ghosts = {{"level-1", std::string("GHST\0\x01\xff", 7)}, {"track-2", std::string(70000, 'x')}};
    platform::Touch t1{3, {100.5f, 200.25f}, {1, -2}, platform::TouchPhase::Moved};
    platform::Touch t2{-1, {0, 0}, {}, platform::TouchPhase::Ended};
    // Frames that change one part at a time, repeat the one before, and change everything.
    const std::vector<ReplayFrame> frames = {
        {1.0f / 60, inputWith({}, {}), 1920, 1080},
        {1.0f / 60, inputWith({K::W}, {K::W}), 1920, 1080},
        {1.0f / 60, inputWith({}, {K::W}), 1920, 1080},
        {1.0f / 60, inputWith({}, {K::W}), 1920, 1080},
        {0.0213f, inputWith({}, {K::W, K::Space}, {t1}, {100.5f, 200.25f}, 3), 1920, 1080},
        {0.0213f, inputWith({}, {}, {t1, t2}, {7, 8}, 4, {0.5f, -1, 0.1f, -0.3f}), 800, 600},
        {0.0f, inputWith({K::Fire, K::F12}, {K::Fire}), 800, 600},
    };
    ReplayWriter w(start);
    ReplayDigest d0{0, 13.5, 0x1234, {1, 2, 3}};
    w.digest(d0);
    for (size_t i = 0; i < frames.size(); ++i) {
        w.frame(frames[i]);
        if (i == 3) w.digest({4, 14.0, 0x5678, {1, 9, 3, 4}});
    }
    const ReplayStream s = readReplay(w.finish(), "x.input");
    EXPECT_EQ(s.start.clock.time.time, 12.25);
    EXPECT_EQ(s.start.clock.time.frameCount, 810u);
    EXPECT_EQ(s.start.clock.accumulator, 0.0123);
    EXPECT_EQ(s.start.clock.recentDeltas, start.clock.recentDeltas);
    EXPECT_EQ(s.start.random.s[3], 0xffffffffffffffffull);
    EXPECT_FALSE(s.start.cursorVisible);
    EXPECT_EQ(s.start.cursorLock, platform::CursorLockMode::Locked);
    EXPECT_EQ(s.start.screenWidth, 1920);
    ASSERT_EQ(s.start.statics.size(), 3u);
    EXPECT_EQ(s.start.statics[1].intValue, -42);
    EXPECT_EQ(s.start.statics[2].stringValue, "a \"quoted\" line");
    EXPECT_FALSE(s.start.ghostsShown);
    EXPECT_EQ(s.start.qualityLevel, 0);
    EXPECT_EQ(s.start.ghosts, start.ghosts);
    ASSERT_EQ(s.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const platform::InputState &a = s.frames[i].input, &b = frames[i].input;
        EXPECT_EQ(std::memcmp(&s.frames[i].dt, &frames[i].dt, sizeof(float)), 0);
        EXPECT_EQ(a.keysDown, b.keysDown);
        EXPECT_EQ(a.keysUp, b.keysUp);
        EXPECT_EQ(a.keysHeld, b.keysHeld);
        ASSERT_EQ(a.touches.size(), b.touches.size());
        for (size_t k = 0; k < a.touches.size(); ++k) {
            EXPECT_EQ(a.touches[k].fingerId, b.touches[k].fingerId);
            EXPECT_EQ(a.touches[k].position, b.touches[k].position);
            EXPECT_EQ(a.touches[k].deltaPosition, b.touches[k].deltaPosition);
            EXPECT_EQ(a.touches[k].phase, b.touches[k].phase);
        }
        EXPECT_EQ(a.pointer, b.pointer);
        EXPECT_EQ(a.pointerDown, b.pointerDown);
        EXPECT_EQ(a.pointerHeld, b.pointerHeld);
        EXPECT_EQ(a.pointerUp, b.pointerUp);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(a.axes[k], b.axes[k]);
        EXPECT_EQ(s.frames[i].screenWidth, frames[i].screenWidth);
    }
    // The digests in their places, the second rebuilt from the one change it wrote.
    ASSERT_EQ(s.digests.size(), 2u);
    EXPECT_EQ(s.digests[1].slots, (std::vector<uint16_t>{1, 9, 3, 4}));
    EXPECT_EQ(s.digests[1].total, 0x5678u);
    ASSERT_EQ(s.order.size(), frames.size() + 2);
    EXPECT_EQ(s.order[0].type, ReplayRecord::Digest);
    EXPECT_EQ(s.order[5].type, ReplayRecord::Digest);
}

// A body of records after a valid start, closed with a correct end and checksum, so that the
// reader gets past the checksum to the record at fault.
std::string withEnd(std::string body, uint64_t frames, uint64_t digests) {
    body.push_back('E');
    body.push_back(static_cast<char>(frames));
    body.push_back(static_cast<char>(digests));
    const uint32_t crc = crc32(body.data(), body.size());
    body.append(reinterpret_cast<const char*>(&crc), 4);
    return body;
}

TEST(ReplayFormat, BadFilesAreRefusedWithTheirByteAndReason) {
    ReplayStart start;
    ReplayWriter w(start);
    w.frame({1.0f / 60, inputWith({platform::KeyCode::W}, {platform::KeyCode::W}), 1280, 720});
    const std::string good = w.finish();
    std::string startOnly = ReplayWriter(start).finish();
    startOnly.resize(startOnly.size() - 7);  // the bytes up to the end record
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    std::string version = good;
    version[8] = 2;
    struct Case {
        const char* name;
        std::string bytes;
        std::string want;
    } cases[] = {
        {"empty", "", "x.input: byte 0: the file ends before its first record"},
        {"not a replay", "GIF89a................", "x.input: byte 0: not a replay input file"},
        {"another format version", version, "x.input: byte 8: format version 2"},
        {"cut short", good.substr(0, good.size() - 9), "the checksum does not match"},
        {"a byte changed", flipped, "the checksum does not match"},
        {"an unknown record", withEnd(startOnly + "Z", 0, 0), "no record starts with byte 90"},
        {"a key that is none",
         withEnd(startOnly + std::string("F\x03\x00\x00\x80\x3c\x01\xc8\x00\x00", 10), 1, 0),
         "the keys down: no key has the code 200"},
        {"a list past its limit", withEnd(startOnly + std::string("F\x03\x00\x00\x80\x3c\xff\x7f", 8), 1, 0),
         "over the limit"},
        {"a frame without its time", withEnd(startOnly + std::string("F\x00", 2), 1, 0),
         "the first frame gives no frame time"},
        {"a frame time that is no number", withEnd(startOnly + std::string("F\x01\x00\x00\xc0\x7f", 6), 1, 0),
         "a frame time is not a finite number"},
        {"counts that disagree", withEnd(startOnly, 3, 0), "the end record counts 3 frames"},
        {"a digest that grew without its new slots",
         withEnd(startOnly + "D" + std::string(17, '\0') + std::string("\x02\x01\x01\x05\x00", 5), 0, 1),
         "a digest that grew does not list its new slots"},
        {"a digest change past its slots",
         withEnd(startOnly + "D" + std::string(17, '\0') + std::string("\x01\x01\x03\x05\x00", 5), 0, 1),
         "a digest's change past its slots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readReplay(c.bytes, "x.input");
            ADD_FAILURE() << "read without complaint";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.want), std::string::npos) << e.what();
            EXPECT_TRUE(std::regex_search(std::string(e.what()), std::regex("^x\\.input: byte \\d+: ")))
                << e.what();
        }
    }
    // The place of a record at fault is its own byte: the unknown record sits right after the start.
    try {
        readReplay(withEnd(startOnly + "Z", 0, 0), "x.input");
    } catch (const ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find("byte " + std::to_string(startOnly.size()) + ":"),
                  std::string::npos)
            << e.what();
    }
}

// ---- recording and replaying ------------------------------------------------------------------

// Scenarios played only by input (keys, taps, clicks, held fingers, frames): their recording
// replays with every digest equal. A mission, a race driven round its lap, the racing game's
// garage, a flow across three scenes with background loads and a window resize, and a mission
// started from a scene file.
TEST(Replay, RecordedScenariosReplayWithEveryDigestEqual) {
    const testing_support::TempDir dir;
    for (const char* rel :
         {"missions/level06_escape.yaml", "racing/sprint_driven_lap.yaml", "racing/garage_buy.yaml",
          "racing/leave_race.yaml", "racing/menu_window_sizes.yaml", "missions/bank.yaml"}) {
        SCOPED_TRACE(rel);
        const std::string replay = dir.file(fs::path(rel).stem().string() + ".yaml");
        ScenarioRunner::Options rec;
        rec.record = replay;
        const ScenarioResult played = ScenarioRunner::run(scenarioPath(rel), rec);
        ASSERT_TRUE(played.passed) << played.failure;
        const ReplayPlayback recorded(replayInputPath(replay));
        const ScenarioResult again = ScenarioRunner::run(replay, {});
        ASSERT_TRUE(again.passed) << again.failure;
        const auto [frames, digests] = replayedCounts(again);
        EXPECT_EQ(frames, static_cast<long>(recorded.frameCount()));
        EXPECT_EQ(digests, static_cast<long>(recorded.digestCount()));
        // One a second, the load's and the end's.
        const double seconds = frames / 60.0;
        EXPECT_GE(digests, static_cast<long>(std::floor(seconds)) + 1);
    }
}

// A session kept from a scene load in the middle of a run (the bug report's): the replay puts
// back the clock, the random state, the statics and the store it found there.
TEST(Replay, TheSessionSinceASceneLoadReplaysFromThatLoad) {
    const testing_support::TempDir dir;
    const std::string replay = dir.file("since_load.yaml");
    {
        auto recorder =
            std::make_unique<ReplayRecorder>(ReplayRecorder::Options{7, Content::defaultRoot(), 1.0});
        auto scripted = std::make_unique<ScriptedInput>();
        ScriptedInput& in = *scripted;
        WorldOptions wo;
        wo.content = Content::load(Content::defaultRoot());
        wo.seed = 7;
        wo.scriptedInput = scripted.get();
        wo.input = recorder->tap(std::move(scripted));
        World world(std::move(wo));
        ReplayRecorder& rec = world.install(std::move(recorder));
        ASSERT_FALSE(world.loadSceneNow("Launch"));
        // The launch scene hops on to the home screen by itself; then taps and keys over it.
        for (int f = 0; f < 420; ++f) {
            if (f % 37 == 5)
                in.tap({static_cast<float>(100 + (f * 13) % 1000), static_cast<float>(80 + (f * 7) % 500)});
            if (f % 53 == 9) in.pressKey(platform::KeyCode::Escape);
            world.frame(1.0f / 60.0f + (f % 3) * 0.001f);
        }
        ASSERT_NE(world.activeSceneName(), "Launch");
        ASSERT_EQ(rec.save(world, replay, ReplayRecorder::Since::SceneLoad), "");
    }
    const std::string yaml = slurp(replay);
    EXPECT_EQ(yaml.find("scene: \"Launch\""), std::string::npos) << yaml;
    const ReplayPlayback recorded(replayInputPath(replay));
    EXPECT_GT(recorded.start().clock.time.frameCount, 0u);
    const ScenarioResult again = ScenarioRunner::run(replay, {});
    ASSERT_TRUE(again.passed) << again.failure;
    EXPECT_EQ(replayedCounts(again).first, static_cast<long>(recorded.frameCount()));
}

// A scene switch's time, by the scene switched to.
struct SceneTimes final : System {
    explicit SceneTimes(std::vector<std::pair<std::string, double>>& out) : seen(out) {}
    std::vector<std::pair<std::string, double>>& seen;  // outlives the world
    bool changed = false;
    double at = 0;
    void sceneChanged(World& w) override {
        changed = true;
        at = w.timeState().unscaledTime;
    }
    void beginFrame(World& w) override {
        if (changed) seen.emplace_back(w.activeSceneName(), at);
        changed = false;
    }
};

// The race is left for the menu after two seconds; a copy of the content whose menu scene has one
// field edited is refused, and played anyway it fails at the first digest after the menu loaded,
// naming the object and the field.
TEST(Replay, ChangedContentFailsAtTheSecondItShowsNamingTheObject) {
    const testing_support::TempDir dir;
    const std::string replay = dir.file("leave_race.yaml");
    ScenarioRunner::Options rec;
    rec.record = replay;
    ASSERT_TRUE(ScenarioRunner::run(scenarioPath("racing/leave_race.yaml"), rec).passed);

    const std::string copy = dir.file("content");
    fs::copy(Content::defaultRoot(), copy, fs::copy_options::recursive);
    const std::string menuFile = copy + "/scenes/MainMenu.yaml";
    std::string menu = slurp(menuFile);
    const std::string from = "Camera: {fieldOfView: 50,";
    ASSERT_NE(menu.find(from), std::string::npos);
    menu.replace(menu.find(from), from.size(), "Camera: {fieldOfView: 55,");
    spit(menuFile, menu);

    // When the menu came in, on the content it was recorded on.
    ScenarioRunner::Options same;
    std::vector<std::pair<std::string, double>> seen;
    same.setup = [&](World& w) { w.install(std::make_unique<SceneTimes>(seen)); };
    const ScenarioResult ok = ScenarioRunner::run(replay, same);
    ASSERT_TRUE(ok.passed) << ok.failure;
    double menuAt = -1;
    for (const auto& [name, at] : seen)
        if (name == "MainMenu" && menuAt < 0) menuAt = at;
    ASSERT_GT(menuAt, 1.0);
    const ReplayPlayback recorded(replayInputPath(replay));
    double firstAfter = -1;
    for (const double at : recorded.digestSeconds())
        if (at >= menuAt) {
            firstAfter = at;
            break;
        }
    ASSERT_GT(firstAfter, 0);

    ScenarioRunner::Options changed;
    changed.contentRoot = copy;
    const ScenarioResult refused = ScenarioRunner::run(replay, changed);
    ASSERT_FALSE(refused.passed);
    EXPECT_NE(refused.failure.find("recorded on other content"), std::string::npos) << refused.failure;
    EXPECT_NE(refused.failure.find("--force"), std::string::npos) << refused.failure;

    changed.force = true;
    const ScenarioResult parted = ScenarioRunner::run(replay, changed);
    ASSERT_FALSE(parted.passed);
    const std::string second = "at " + std::to_string(static_cast<int>(std::floor(firstAfter + 1e-6))) + " s";
    EXPECT_NE(parted.failure.find(second), std::string::npos)
        << parted.failure << " (wanted " << second << ")";
    EXPECT_NE(parted.failure.find("Main Camera Camera.fieldOfView (now 55)"), std::string::npos)
        << parted.failure;
}

// A replay of another version is refused at its `version:` unless forced; an input file that is
// not there, or damaged, is refused at `input:` with the byte at fault.
TEST(Replay, AnotherVersionOrABadInputFileIsRefused) {
    const testing_support::TempDir dir;
    const std::string replay = dir.file("garage.yaml");
    ScenarioRunner::Options rec;
    rec.record = replay;
    ASSERT_TRUE(ScenarioRunner::run(scenarioPath("racing/garage_buy.yaml"), rec).passed);
    const std::string yaml = slurp(replay);
    std::string older = yaml;
    const std::string v = "version: \"" + gameVersion() + "\"";
    ASSERT_NE(older.find(v), std::string::npos);
    older.replace(older.find(v), v.size(), "version: \"0.0.1\"");
    spit(replay, older);
    ScenarioResult r = ScenarioRunner::run(replay, {});
    ASSERT_FALSE(r.passed);
    EXPECT_NE(r.failure.find("recorded by streetline 0.0.1, this is " + gameVersion() + ": refused"),
              std::string::npos)
        << r.failure;
    EXPECT_NE(r.failure.find("garage.yaml:4:"), std::string::npos) << r.failure;
    ScenarioRunner::Options force;
    force.force = true;
    r = ScenarioRunner::run(replay, force);
    EXPECT_TRUE(r.passed) << r.failure;

    spit(replay, yaml);
    const std::string input = replayInputPath(replay);
    std::string bytes = slurp(input);
    spit(input, bytes.substr(0, bytes.size() / 2));
    r = ScenarioRunner::run(replay, {});
    ASSERT_FALSE(r.passed);
    EXPECT_TRUE(
        std::regex_search(r.failure, std::regex(R"(garage\.yaml:4:\d+: .*garage\.input: byte \d+: )")))
        << r.failure;
    fs::remove(input);
    r = ScenarioRunner::run(replay, {});
    ASSERT_FALSE(r.passed);
    EXPECT_NE(r.failure.find("garage.input"), std::string::npos) << r.failure;
}

}  // namespace

namespace {

// What the front end answers the game from outside the world (here: whether a screenshot's file is
// already on disk) is recorded, and the replay answers the same without the disk.
TEST(Replay, TheFrontEndsAnswersAreReplayed) {
    const testing_support::TempDir dir;
    const std::string replay = dir.file("shots.yaml");
    {
        auto recorder =
            std::make_unique<ReplayRecorder>(ReplayRecorder::Options{1, Content::defaultRoot(), 1.0});
        auto scripted = std::make_unique<ScriptedInput>();
        ScriptedInput& in = *scripted;
        WorldOptions wo;
        wo.content = Content::load(Content::defaultRoot());
        wo.scriptedInput = scripted.get();
        wo.input = recorder->tap(std::move(scripted));
        World world(std::move(wo));
        ReplayRecorder& rec = world.install(std::move(recorder));
        // The first two names are taken in the picture folder.
        headlessRender(world)->setCaptureFileCheck([&rec](const std::string& name) {
            const bool taken = name == "ScreenShot-1280X720-0.png" || name == "ScreenShot-1280X720-1.png";
            rec.captureAnswered(name, taken);
            return taken;
        });
        ASSERT_FALSE(world.loadSceneNow("Menu"));
        rec.start();
        for (int f = 0; f < 20; ++f) world.frame(1.0f / 60.0f);
        in.pressKey(platform::KeyCode::G);
        for (int f = 0; f < 70; ++f) world.frame(1.0f / 60.0f);
        ASSERT_EQ(world.store().getInt("number"), 3);
        ASSERT_EQ(headlessRender(world)->captures().back().fileName, "ScreenShot-1280X720-2.png");
        ASSERT_EQ(rec.save(world, replay), "");
    }
    const ScenarioResult again = ScenarioRunner::run(replay, {});
    EXPECT_TRUE(again.passed) << again.failure;
}

}  // namespace

namespace {

// A ghost kept in the data folder by an earlier session is raced against in the recorded one; the
// replay, which never reads the data folder, meets the same ghost from the recording's start.
TEST(Replay, AGhostKeptBeforeTheRecordingIsReplayed) {
    const testing_support::TempDir dir;
    const std::string ghosts = dir.file("ghosts");
    ScenarioRunner::Options earlier;
    earlier.setup = [&](World& w) { ghostFiles(w)->setFolder(ghosts); };
    const ScenarioResult first = ScenarioRunner::run(scenarioPath("racing/ghost_best_run.yaml"), earlier);
    ASSERT_TRUE(first.passed) << first.failure;
    ASSERT_FALSE(fs::is_empty(ghosts));

    const std::string race = dir.file("race.yaml");
    spit(race,
         "scene: \"Game Play 1\"\n"
         "prefs: {level: 1, Track: 1, mode: 1, RaceController: 1, cash: 0}\n"
         "steps:\n"
         "  - frames: 1\n"
         "  - seconds: 5.1\n"
         "  - hold: W\n"
         "  - seconds: 4\n"
         "  - expect: {exists: {Ghost: true}}\n");
    const std::string replay = dir.file("with_ghost.yaml");
    ScenarioRunner::Options rec = earlier;
    rec.record = replay;
    const ScenarioResult played = ScenarioRunner::run(race, rec);
    ASSERT_TRUE(played.passed) << played.failure;
    const ReplayPlayback recorded(replayInputPath(replay));
    ASSERT_EQ(recorded.start().ghosts.size(), 1u);

    const ScenarioResult again = ScenarioRunner::run(replay, {});
    EXPECT_TRUE(again.passed) << again.failure;
}

// The window starts at the quality level the player saved; a replay of it starts there too, so a
// scenario's look at the level (and anything that reads it) sees the recorded one.
TEST(Replay, TheQualityLevelAtTheStartIsReplayed) {
    const testing_support::TempDir dir;
    const std::string scene = dir.file("scene.yaml");
    spit(scene,
         "scene: Level1\n"
         "steps:\n"
         "  - frames: 30\n");
    const std::string replay = dir.file("low.yaml");
    ScenarioRunner::Options rec;
    rec.record = replay;
    rec.setup = [](World& w) { headlessRender(w)->restoreQualityLevel(0); };
    ASSERT_TRUE(ScenarioRunner::run(scene, rec).passed);
    const ReplayPlayback recorded(replayInputPath(replay));
    EXPECT_EQ(recorded.start().qualityLevel, 0);
    // What the replayed world's level is once the replay has played (its own start is at 2).
    struct LevelAtEnd : engine::ScenarioObserver {
        int level = -1;
        void finished(World& w, bool) override { level = headlessRender(w)->qualityLevel(); }
    } atEnd;
    ScenarioRunner::Options play;
    play.observer = &atEnd;
    const ScenarioResult again = ScenarioRunner::run(replay, play);
    ASSERT_TRUE(again.passed) << again.failure;
    EXPECT_EQ(atEnd.level, 0);
}

}  // namespace
