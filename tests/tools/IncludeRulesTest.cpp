// The include rules of the sources:
// - game and kit code reach the runtime only through platform/: nothing under src/game/, src/kits/
//   or src/platform/ may include engine/;
// - no header includes itself through others (no include circles);
// - the world's parts (input script, clock, dispatch, routines, object index, staging, scene
//   loads) are used by the world one way: none of them reaches engine/World.h;
// - the physics backend's shared state stays inside the backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string target;  // as written
    int line = 0;
    std::string text;
};

// Every source under src/ (path relative to src/) with its includes.
const std::map<std::string, std::vector<Include>>& sources() {
    static const std::map<std::string, std::vector<Include>> all = [] {
        const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
        std::map<std::string, std::vector<Include>> out;
        const fs::path root = fs::path(STREETLINE_SOURCE_DIR) / "src";
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const auto ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            auto& list = out[fs::relative(entry.path(), root).generic_string()];
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                std::smatch m;
                if (std::regex_search(line, m, include)) list.push_back({m[1].str(), n, line});
            }
        }
        return out;
    }();
    return all;
}

bool under(const std::string& path, const std::string& dir) {
    return path.rfind(dir, 0) == 0;
}

// The sources `file` includes (the ones that are in src/).
std::vector<std::string> edges(const std::string& file) {
    std::vector<std::string> out;
    auto it = sources().find(file);
    if (it == sources().end()) return out;
    const std::string dir = fs::path(file).parent_path().generic_string();
    for (const auto& inc : it->second) {
        if (sources().count(inc.target))
            out.push_back(inc.target);
        else if (const std::string near = dir + "/" + inc.target; sources().count(near))
            out.push_back(near);  // next to the including file
    }
    return out;
}

// Everything `file` includes, directly or through others.
std::set<std::string> reach(const std::string& file) {
    std::set<std::string> seen;
    std::function<void(const std::string&)> go = [&](const std::string& f) {
        for (const auto& e : edges(f))
            if (seen.insert(e).second) go(e);
    };
    go(file);
    return seen;
}

}  // namespace

TEST(IncludeRules, GameKitsAndPlatformNeverIncludeTheEngine) {
    size_t files = 0;
    for (const auto& [file, includes] : sources()) {
        if (!under(file, "game/") && !under(file, "kits/") && !under(file, "platform/")) continue;
        ++files;
        for (const auto& inc : includes)
            if (under(inc.target, "engine/"))
                ADD_FAILURE() << "includes the engine: src/" << file << ":" << inc.line << ": " << inc.text;
    }
    EXPECT_GT(files, 10u);
}

TEST(IncludeRules, NoSourceIncludesItself) {
    ASSERT_GT(sources().size(), 10u);
    for (const auto& [file, includes] : sources())
        if (reach(file).count(file)) ADD_FAILURE() << "src/" << file << " includes itself through others";
}

TEST(IncludeRules, PartsOfTheWorldNeverReachTheWorld) {
    const char* parts[] = {"ScriptedInput", "FrameClock",  "HookGuard", "Dispatch",
                           "Routines",      "ObjectIndex", "Staging",   "SceneLoads"};
    for (const char* part : parts)
        for (const char* ext : {".h", ".cpp"}) {
            const std::string file = std::string("engine/") + part + ext;
            ASSERT_TRUE(sources().count(file)) << file;
            EXPECT_FALSE(reach(file).count("engine/World.h")) << "src/" << file << " reaches engine/World.h";
        }
}

TEST(IncludeRules, PhysicsStateStaysInTheBackend) {
    const std::set<std::string> backend = {
        "engine/physics/BulletPhysics.cpp", "engine/physics/BulletBodies.cpp",
        "engine/physics/BulletContacts.cpp", "engine/physics/BulletRays.cpp"};
    std::set<std::string> users;
    for (const auto& [file, includes] : sources())
        for (const auto& inc : includes)
            if (inc.target == "engine/physics/BulletState.h") users.insert(file);
    EXPECT_EQ(users, backend);
}
