// The racing game's ghost runs: the file format and its refusals, the folder they are kept in, and
// the player's setting that hides the ghost.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/GhostFiles.h"
#include "game/racing/GhostCar.h"
#include "game/racing/GhostRun.h"
#include "game/racing/RaceWorld.h"
#include "support/TempDir.h"

using namespace platform;
using game::racing::GhostRun;
using game::racing::GhostSample;
using racing_support::RaceWorld;

namespace {

// Builds a small two-sample ghost run and uses it to test the byte format, the folder store and
// the ghost in a race scene. The encoded bytes serve as the good file, and damaged copies of them
// must be refused both by decode and when a race opens. GhostCar::raceName ties the parts
// together: it turns the menu's stored choices into the name under which a run is kept, so the
// scene tests must store the run under the name that the opened race will ask for.
GhostRun twoSampleRun() {
    GhostRun run;
    run.finish = 2.0f;
    // The x values 1 and 4 tell the samples apart in later checks. The last sample lies before the
    // finish time, as decode refuses one after it.
    run.samples = {{0.0f, {1, 2, 3}, Quaternion::identity()}, {1.5f, {4, 5, 6}, Quaternion::euler(0, 90, 0)}};
    return run;
}

// Overwrites four bytes in place and never grows the string, so at + 4 must not exceed its size.
void putFloat(std::string& bytes, size_t at, float f) {
    std::memcpy(&bytes[at], &f, 4);  // the test machine is little-endian, as the format
}

TEST(GhostRun, EncodesAndDecodesExactly) {
    const GhostRun run = twoSampleRun();
    const std::string bytes = run.encode();
    // The header takes 16 bytes and each sample 32, so this run is 80 bytes long; the offsets in
    // the damage cases build on that.
    ASSERT_EQ(bytes.size(), GhostRun::kHeaderBytes + 2 * GhostRun::kSampleBytes);
    std::string error;
    const GhostRun back = GhostRun::decode(bytes, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(back.finish, 2.0f);
    ASSERT_EQ(back.samples.size(), 2u);
    EXPECT_EQ(back.samples[1].position.z, 6.0f);
    EXPECT_EQ(back.samples[1].rotation.y, run.samples[1].rotation.y);
    // The pose at a time is the last sample at or before it.
    EXPECT_EQ(back.at(-1.0f).position.x, 1.0f);
    // Nothing is interpolated: just before 1.5 the pose is still entirely the first sample's.
    // Times outside the run hold the first or last pose.
    EXPECT_EQ(back.at(1.49f).position.x, 1.0f);
    EXPECT_EQ(back.at(1.5f).position.x, 4.0f);
    EXPECT_EQ(back.at(99.0f).position.x, 4.0f);
}

TEST(GhostRun, RefusesDamagedBytesWithTheirPlace) {
    const std::string good = twoSampleRun().encode();
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Each case gets its own copy with one value changed, so the error can only come from that
    // change.
    auto edited = [&](size_t at, float f) {
        std::string b = good;
        putFloat(b, at, f);
        return b;
    };
    std::string badCount = good;
    badCount[8] = 1;
    std::string hugeCount = good;
    // Byte 11 is the top byte of the little-endian count, which becomes 0x7f000002, over two
    // billion. Both count cases keep the file's length, so the count's range has to be judged
    // before the length.
    hugeCount[11] = 0x7f;
    // Sample i begins at 16 + 32 * i with its time, then position from +4 and rotation from +16.
    // The NaN at 16 + 32 + 8 is therefore reported as byte 56. The backwards case repeats sample
    // 0's time, so equal times are refused too.
    const Case cases[] = {
        {"empty", "", "byte 0: the file ends inside its header"},
        {"truncated", good.substr(0, good.size() - 1), "byte 79: the file holds 79 bytes"},
        {"longer", good + "x", "byte 81: the file holds 81 bytes"},
        {"other magic", "SLGHOST2" + good.substr(8), "byte 0: not a ghost run of version 1"},
        {"one sample", badCount, "byte 8: sample count 1 outside 2 to 30000"},
        {"absurd count", hugeCount, "byte 8: sample count"},
        {"no finish", edited(12, 0.0f), "byte 12: the finish time must be above 0"},
        {"nan finish", edited(12, NAN), "byte 12: the finish time must be above 0"},
        {"nan position", edited(16 + 32 + 8, NAN), "byte 56: sample 1 is not a number"},
        {"time backwards", edited(16 + 32, 0.0f), "byte 48: sample 1 is out of time order"},
        {"time after finish", edited(16 + 32, 3.5f), "byte 48: sample 1 is out of time order"},
        {"no unit rotation", edited(16 + 28, 2.0f), "byte 32: sample 0 has no unit rotation"},
    };
    for (const Case& c : cases) {
        std::string error;
        const GhostRun run = GhostRun::decode(c.bytes, error);
        EXPECT_TRUE(run.empty()) << c.what;
        // rfind at position 0 tests for a prefix, so a case may give just the start of a message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
}

TEST(GhostFiles, KeepsRunsInTheFolderAndRefusesBadNames) {
    testing_support::TempDir dir;
    const std::string folder = dir.file("ghosts");
    {
        // The inner block destroys this store before the checks, so what the second store reads
        // can't come from the first one's memory.
        engine::GhostFiles files;
        files.setFolder(folder);
        EXPECT_TRUE(files.write("level-3", "abc"));
        EXPECT_TRUE(files.write("level-3", "abcd"));  // replaces the run before
        EXPECT_FALSE(files.write("../level-3", "x"));
        EXPECT_FALSE(files.write("", "x"));
        EXPECT_FALSE(files.write("level-4", std::string(RaceGhosts::kMaxBytes + 1, 'x')));
        EXPECT_EQ(files.read("../level-3"), "");
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "/level-3.ghost"));
    // No partly written file may stay behind after a finished write.
    EXPECT_FALSE(std::filesystem::exists(folder + "/level-3.ghost.part"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/level-4.ghost"));
    engine::GhostFiles again;
    again.setFolder(folder);
    EXPECT_EQ(again.read("level-3"), "abcd");  // a later game reads it from the folder
    EXPECT_EQ(again.read("level-5"), "");
    // A folder in place of a run is not read.
    std::filesystem::create_directories(folder + "/level-6.ghost");
    EXPECT_EQ(again.read("level-6"), "");
}

// A kept run of level 2 on a fresh race scene: shown, the ghost is a copy of the template on the
// run's first pose; with the setting off, or a damaged run, there is none.
TEST(GhostCar, ShowsTheKeptRunOnlyWhileTheSettingShowsGhosts) {
    struct Case {
        bool shown;
        bool damaged;
        bool ghost;
    };
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        RaceWorld w;
        // The setting and the run go in before the scene is opened, because the ghost is expected
        // as soon as open returns.
        auto* files = engine::ghostFiles(w.world());
        ASSERT_NE(files, nullptr);
        files->setShown(c.shown);
        std::string bytes = twoSampleRun().encode();
        // Four bytes short, the length no longer fits the sample count, so the run is refused.
        if (c.damaged) bytes.resize(bytes.size() - 4);
        files->write("level-2", bytes);
        // Clears choices left by earlier tests. The kept run survives this, so it is not stored in
        // Prefs.
        Prefs::deleteAll();
        w.open("Game Play 1", {{"level", 2}, {"Track", 1}, {"mode", 1}, {"RaceController", 1}});
        EXPECT_EQ(w.world().find("Ghost") != nullptr, c.ghost) << c.shown << c.damaged;
        if (c.ghost) {
            EXPECT_EQ(w.at("Ghost").transform().position().x, 1.0f);
            // Without a collider the ghost can't push the cars or set off trigger zones.
            EXPECT_EQ(w.at("Ghost").getComponentInChildren<Collider>(), nullptr);
        }
        EXPECT_EQ(w.logCount("GhostCar: the kept run of \"level-2\" is refused"), c.damaged ? 1 : 0);
    }
}

TEST(GhostCar, NamesTheRaceTheMenuChose) {
    struct Case {
        int controller, track, mode, level;
        const char* name;
    };
    // Controller 1 names a race by level, and only from 1 to 10. Controller 2 uses track and mode
    // and ignores the level, as the case with level 3 shows; mode 3 has no name.
    const Case cases[] = {
        {1, 1, 1, 4, "level-4"},        {1, 1, 1, 0, ""}, {1, 1, 1, 11, ""}, {2, 2, 2, 0, "track-2-mode-2"},
        {2, 1, 1, 3, "track-1-mode-1"}, {2, 2, 3, 0, ""},
    };
    RaceWorld w;
    for (const Case& c : cases) {
        Prefs::setInt("RaceController", c.controller);
        Prefs::setInt("Track", c.track);
        Prefs::setInt("mode", c.mode);
        Prefs::setInt("level", c.level);
        EXPECT_EQ(game::GhostCar::raceName(), c.name);
    }
}

}  // namespace
