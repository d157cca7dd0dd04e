// The include rules of the sources:
// - every room of src/ (the game's sub-folders each a room) includes only the rooms below it, as
//   the table of rooms says: arrows point down, never sideways;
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

// The rooms of src/ and the rooms each may include (besides itself). A file directly in game/ is
// the game's registration, above all its rooms.
struct Room {
    const char* dir;
    std::set<std::string> below;
};

const Room kRooms[] = {
    {"platform/", {}},
    {"engine/", {"platform/"}},
    {"desktop/", {"engine/", "platform/"}},
    {"kits/", {"platform/"}},
    {"game/common/", {"kits/", "platform/"}},
    {"game/flow/", {"game/common/", "kits/", "platform/"}},
    {"game/camera/", {"game/common/", "kits/", "platform/"}},
    {"game/missions/", {"game/flow/", "game/camera/", "game/common/", "kits/", "platform/"}},
    {"game/shops/", {"game/flow/", "game/camera/", "game/common/", "kits/", "platform/"}},
    {"game/hud/", {"game/flow/", "game/camera/", "game/common/", "kits/", "platform/"}},
    {"game/racing/", {"game/flow/", "game/camera/", "game/common/", "kits/", "platform/"}},
    {"game/combat/", {"game/missions/", "game/flow/", "game/camera/", "game/common/", "kits/", "platform/"}},
    {"game/",
     {"game/combat/", "game/missions/", "game/shops/", "game/hud/", "game/racing/", "game/flow/",
      "game/camera/", "game/common/", "kits/", "platform/"}},
};

// The room of a source: the longest room folder it is under, or nullptr.
const Room* roomOf(const std::string& file) {
    const Room* best = nullptr;
    for (const Room& r : kRooms)
        if (under(file, r.dir) && (!best || std::string(r.dir).size() > std::string(best->dir).size()))
            best = &r;
    return best;
}

}  // namespace

TEST(IncludeRules, EveryRoomIncludesOnlyTheRoomsBelowIt) {
    for (const auto& [file, includes] : sources()) {
        const Room* from = roomOf(file);
        if (!from) {
            ADD_FAILURE() << "src/" << file << " is in no room of the table";
            continue;
        }
        for (const std::string& target : edges(file)) {
            const Room* to = roomOf(target);
            if (to == from) continue;
            if (!to || !from->below.count(to->dir)) {
                std::string text;
                int line = 0;
                for (const auto& inc : includes)
                    if (inc.target == target || file.substr(0, file.rfind('/') + 1) + inc.target == target) {
                        text = inc.text;
                        line = inc.line;
                    }
                ADD_FAILURE() << from->dir << " includes " << (to ? to->dir : "a file of no room") << ": src/"
                              << file << ":" << line << ": " << text;
            }
        }
    }
}

// The table itself points one way: no room reaches itself through the rooms below it.
TEST(IncludeRules, TheRoomsFormNoCircle) {
    std::map<std::string, const Room*> byDir;
    for (const Room& r : kRooms) byDir[r.dir] = &r;
    for (const Room& r : kRooms) {
        std::set<std::string> seen;
        std::function<void(const Room&)> go = [&](const Room& at) {
            for (const std::string& d : at.below) {
                ASSERT_TRUE(byDir.count(d)) << d;
                if (seen.insert(d).second) go(*byDir.at(d));
            }
        };
        go(r);
        EXPECT_FALSE(seen.count(r.dir)) << r.dir << " reaches itself";
    }
}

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
        "engine/physics/BulletContacts.cpp", "engine/physics/BulletRays.cpp",
        "engine/physics/BulletJoints.cpp"};
    std::set<std::string> users;
    for (const auto& [file, includes] : sources())
        for (const auto& inc : includes)
            if (inc.target == "engine/physics/BulletState.h") users.insert(file);
    EXPECT_EQ(users, backend);
}
