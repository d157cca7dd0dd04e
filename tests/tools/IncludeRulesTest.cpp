// Game and kit code reach the runtime only through platform/: nothing under src/game/, src/kits/
// or src/platform/ may include engine/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

// Walks the three source trees, reads their .h and .cpp files line by line and collects the
// includes whose path starts with engine/. Each one becomes a failure of its own at the end, so a
// single run lists them all with file and line.
TEST(IncludeRules, GameKitsAndPlatformNeverIncludeTheEngine) {
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<std::string> offences;
    size_t files = 0;
    for (const char* dir : {"src/game", "src/kits", "src/platform"}) {
        const fs::path root = fs::path(STREETLINE_SOURCE_DIR) / dir;
        ASSERT_TRUE(fs::is_directory(root)) << root;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                // rfind from position 0 can match only at the start: engine/World.h counts,
                // platform/ui/Gui.h does not.
                if (std::regex_search(line, m, include) && m[1].str().rfind("engine/", 0) == 0)
                    offences.push_back(fs::relative(entry.path(), STREETLINE_SOURCE_DIR).string() + ":" +
                                       std::to_string(n) + ": " + line);
            }
        }
    }
    // A walk that found no sources would also find no offences, so the count keeps the test from
    // passing on nothing.
    EXPECT_GT(files, 10u);
    for (const auto& o : offences) ADD_FAILURE() << "includes the engine: " << o;
}
