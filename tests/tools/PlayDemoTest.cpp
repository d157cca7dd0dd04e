// `streetline play --demo` plays the bundled demo to its end: every expectation of the scripted
// player holds, and it prints its steps, the game's log and the scenes it passes, with their times.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TestWorld.h"

TEST(PlayDemo, TheBundledMissionRunPlaysThroughAndSaysWhatHappens) {
    const std::string content = testing_support::sourcePath("content");
    const std::string cmd = std::string(STREETLINE_BINARY) + " play --demo " + content +
                            "/demo/mission_run.yaml --content " + content + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    for (const char* line : {"s] click Canvas/Main/Start", "s] -- scene Level1 --", "s]   | LevelCleared",
                             "s]   | In Main Menu Function", "s] -- scene Menu --", "PASS "})
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << out;
    EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
}
