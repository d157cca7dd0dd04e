// Every scenario of the repository, run twice, gives the same trace line for line: the frame loop,
// the random numbers, the loads and the log are the same for the same scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Scenario.h"
#include "support/TestWorld.h"

TEST(Determinism, EveryScenarioRunTwiceGivesTheSameTrace) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build runs every scenario once already; the optimised build holds the traces
    // to each other, which is where the time goes.
    GTEST_SKIP() << "run in the optimised build";
#endif
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const char* dir : {"tests/scenarios", "content/demo"})
        for (const auto& e : fs::recursive_directory_iterator(testing_support::sourcePath(dir)))
            if (e.is_regular_file() && e.path().extension() == ".yaml") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 10u);
    size_t lines = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        engine::ScenarioRunner::Options o;
        o.contentRoot = testing_support::sourcePath("content");
        const engine::ScenarioResult a = engine::ScenarioRunner::run(file, o);
        const engine::ScenarioResult b = engine::ScenarioRunner::run(file, o);
        EXPECT_TRUE(a.passed) << a.failure;
        EXPECT_EQ(a.failure, b.failure);
        ASSERT_EQ(a.trace.size(), b.trace.size());
        for (size_t i = 0; i < a.trace.size(); ++i) ASSERT_EQ(a.trace[i], b.trace[i]) << "line " << i;
        lines += a.trace.size();
    }
    std::printf("determinism: %zu scenarios run twice, %zu trace lines each time, identical\n", files.size(),
                lines);
}
