// The log's capture buffer is kept only while something reads it, and the log file rotates at its
// size limit keeping the last two files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/World.h"
#include "platform/core/Log.h"
#include "platform/core/LogFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using platform::Log;
using platform::LogFile;
using testing_support::NoLogReaders;
using testing_support::TempDir;

namespace {

// Checks the two places a log line can go: the buffer in memory, which fills only while a
// Log::Capture is alive, and a LogFile, which is fed through a sink or written to directly.
// Captures may be nested and share one buffer, which is released when the last of them ends. The
// file tests write lines of known length against a small limit, then compare the current file and
// its numbered predecessors line by line. Sinks hold references to locals of the test, so they are
// removed before those locals go.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The error_code overload does not throw, so a file that is missing or cannot be read counts as 0
// bytes.
uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

TEST(LogCapture, LinesAreKeptOnlyWhileAReaderHoldsACapture) {
    // It needs a name: an unnamed temporary would end with this statement, while the test counts
    // on there being no other reader until its last line.
    const NoLogReaders none;
    std::vector<std::string> sunk;
    const int sink = Log::addSink([&sunk](std::string_view line) { sunk.emplace_back(line); });
    EXPECT_FALSE(Log::capturing());
    platform::log("before any reader");
    EXPECT_TRUE(Log::lines().empty());
    {
        const Log::Capture outer;
        platform::log("read once");
        {
            const Log::Capture inner;
            platform::log("read twice");
        }
        // The inner reader's end leaves the outer one reading.
        EXPECT_TRUE(Log::capturing());
        platform::log("read again");
        // Both readers were open for the second line, yet it is in the buffer once.
        EXPECT_EQ(Log::lines(), (std::vector<std::string>{"read once", "read twice", "read again"}));
    }
    EXPECT_FALSE(Log::capturing());
    EXPECT_TRUE(Log::lines().empty());
    // Clearing a vector leaves its capacity as it was, so an empty buffer alone would not show
    // that the memory was released.
    EXPECT_EQ(Log::lines().capacity(), 0u) << "the buffer's memory is given back with its last reader";
    platform::log("after the last reader");
    EXPECT_TRUE(Log::lines().empty());
    Log::removeSink(sink);
    // The sink got every line, read or not.
    EXPECT_EQ(sunk, (std::vector<std::string>{"before any reader", "read once", "read twice", "read again",
                                              "after the last reader"}));
}

TEST(LogCapture, HeardOnlyWithASinkOrAReader) {
    const NoLogReaders none;
    EXPECT_FALSE(Log::heard());
    // A sink that ignores its lines still counts as a listener.
    const int sink = Log::addSink([](std::string_view) {});
    EXPECT_TRUE(Log::heard());
    Log::removeSink(sink);
    EXPECT_FALSE(Log::heard());
    const Log::Capture reader;
    EXPECT_TRUE(Log::heard());
}

// An hour's play without a reader: the race writes a line every frame, and none stays in memory,
// while the log file gets each one.
TEST(LogCapture, PlayWithoutReadersKeepsNoLinesAndTheFileGetsThemAll) {
    TempDir dir;
    const std::string path = dir.file("streetline.log");
    const NoLogReaders none;
    size_t fileLines = 0;
    {
        LogFile file(path);
        const int sink = Log::addSink([&file](std::string_view line) { file.write(line); });
        engine::WorldOptions o;
        o.content = engine::Content::load(testing_support::sourcePath("content"));
        engine::World world(std::move(o));
        ASSERT_FALSE(world.loadSceneNow("Game Play 1").has_value());
        // Lines written while the scene loaded are counted first and taken off later, so that only
        // the 600 frames are measured.
        const size_t before = readLines(path).size();
        for (int f = 0; f < 600; ++f) world.frame(testing_support::kFrame);
        // The sink writes through a reference to file, so it has to go before the block destroys
        // the file.
        Log::removeSink(sink);
        EXPECT_TRUE(Log::lines().empty());
        EXPECT_EQ(Log::lines().capacity(), 0u);
        // Read while the LogFile is still open, so the count depends on written lines having
        // reached the disk file already.
        fileLines = readLines(path).size() - before;
    }
    EXPECT_GE(fileLines, 600u) << "the race's line of each frame is in the file";
}

TEST(LogFile, RotatesAtItsLimitKeepingTheLastTwoFiles) {
    TempDir dir;
    const std::string path = dir.file("streetline.log");
    constexpr uintmax_t kLimit = 100;
    // Lines of 9 bytes with their newline: 11 fit in a file of 100 bytes.
    auto line = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "line %03d", i);
        return std::string(text);
    };
    {
        LogFile file(path, kLimit);
        ASSERT_TRUE(file.isOpen());
        for (int i = 0; i < 50; ++i) {
            file.write(line(i));
            // 11 lines take 99 bytes and a twelfth would make 108, so the rotation has to come
            // before the write that would pass the limit.
            EXPECT_LE(file.size(), kLimit);
        }
    }
    struct Case {
        std::string file;
        int first, last;
    };
    // 50 lines: files of 11, 11, 11, 11 and 6 lines; the two oldest are gone.
    for (const Case& c : {Case{path, 44, 49}, Case{path + ".1", 33, 43}, Case{path + ".2", 22, 32}}) {
        std::vector<std::string> expected;
        for (int i = c.first; i <= c.last; ++i) expected.push_back(line(i));
        EXPECT_EQ(readLines(c.file), expected) << c.file;
        EXPECT_LE(sizeOf(c.file), kLimit) << c.file;
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".3"));
}

TEST(LogFile, AppendsToAnEarlierSessionAndRotatesOneAlreadyFull) {
    TempDir dir;
    const std::string path = dir.file("streetline.log");
    {
        LogFile first(path, 100);
        first.write("earlier session");
    }
    {
        LogFile second(path, 100);
        second.write("later session");
    }
    // The two lines take 16 and 14 bytes, well within 100, so opening the file again adds to it
    // instead of emptying it.
    EXPECT_EQ(readLines(path), (std::vector<std::string>{"earlier session", "later session"}));
    {
        std::ofstream full(path, std::ios::app);
        // 121 more bytes bring the file to 151, past the limit before the third session opens it.
        full << std::string(120, 'x') << '\n';
    }
    {
        LogFile third(path, 100);
        third.write("fresh file");
    }
    EXPECT_EQ(readLines(path), (std::vector<std::string>{"fresh file"}));
    // The full file moved as a whole: both sessions and the long line are in it.
    ASSERT_EQ(readLines(path + ".1").size(), 3u);
    EXPECT_EQ(readLines(path + ".1")[0], "earlier session");
}

TEST(LogFile, ALineLongerThanTheLimitStillGetsWritten) {
    TempDir dir;
    const std::string path = dir.file("streetline.log");
    {
        LogFile file(path, 10);
        file.write("short");
        // With its newline this line takes 27 bytes against a limit of 10. It is neither cut nor
        // dropped but gets a file to itself, and the lines before and after it end up in files of
        // their own.
        file.write("a line well past the limit");
        file.write("next");
    }
    EXPECT_EQ(readLines(path), (std::vector<std::string>{"next"}));
    EXPECT_EQ(readLines(path + ".1"), (std::vector<std::string>{"a line well past the limit"}));
    EXPECT_EQ(readLines(path + ".2"), (std::vector<std::string>{"short"}));
}

}  // namespace
