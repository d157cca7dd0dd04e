// A mission is its content plus one row of rules: a copy of a mission under a new name, played in
// its place, is held to the wrong needs and plays differently without a row, and with its row (the
// copied mission's) passes the content check and plays every scenario of the original alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/Content.h"
#include "engine/Scenario.h"
#include "engine/SceneLoader.h"
#include "engine/SceneNeeds.h"
#include "engine/World.h"
#include "game/common/MissionRules.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;
using testing_support::sourcePath;
using testing_support::TempDir;

namespace {

// The row must be there before the types describe their needs, as a row of the table is.
const bool kRowAdded = [] {
    game::MissionRules row = game::missionRulesFor("Level6");
    row.scene = "Roadkill";
    game::addMissionRules(row);
    return true;
}();

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// The shipped content with "Level6" renamed `name` in the scene list and in its file.
void copyWithLevel6As(const TempDir& dir, const std::string& name) {
    fs::copy(sourcePath("content"), dir.path(), fs::copy_options::recursive);
    const fs::path list = fs::path(dir.path()) / "scenes.yaml";
    writeFile(list, std::regex_replace(readFile(list), std::regex("- name: Level6\\b"), "- name: " + name));
    const fs::path scenes = fs::path(dir.path()) / "scenes";
    writeFile(scenes / (name + ".yaml"),
              std::regex_replace(readFile(scenes / "Level6.yaml"), std::regex("scene: Level6\\b"),
                                 "scene: " + name));
    fs::remove(scenes / "Level6.yaml");
}

std::vector<std::string> missingNeeds(const std::string& root, const std::string& name) {
    auto content = engine::Content::load(root);
    engine::WorldOptions o;
    o.content = content;
    engine::World world(std::move(o));
    engine::ComponentPlaces places;
    auto staged =
        engine::SceneLoader::build(world, content->document("scenes/" + name + ".yaml"), name, &places);
    std::vector<std::string> missing = engine::missingSceneNeeds(*staged, places);
    engine::SceneLoader::discard(world, *staged);
    return missing;
}

engine::ScenarioResult play(const std::string& scenario, const std::string& root) {
    engine::ScenarioRunner::Options o;
    o.contentRoot = root;
    return engine::ScenarioRunner::run(scenario, o);
}

const char* const kLevel6Scenarios[] = {"level06_win", "level06_lose", "level06_escape", "level6_run_over"};

}  // namespace

TEST(MissionRules, ACopyWithoutARowIsHeldToTheDefaultRowAndPlaysDifferently) {
    TempDir dir;
    copyWithLevel6As(dir, "Witness6");
    EXPECT_FALSE(missingNeeds(dir.path(), "Witness6").empty());
    const std::string copy = dir.file("s.yaml");
    writeFile(copy, std::regex_replace(readFile(sourcePath("tests/scenarios/missions/level06_win.yaml")),
                                       std::regex("scene: Level6\\b"), "scene: Witness6"));
    EXPECT_FALSE(play(copy, dir.path()).passed);
}

TEST(MissionRules, ACopyWithItsRowPassesTheCheckAndPlaysAlike) {
    ASSERT_TRUE(kRowAdded);
    TempDir dir;
    copyWithLevel6As(dir, "Roadkill");
    EXPECT_EQ(missingNeeds(dir.path(), "Roadkill"), std::vector<std::string>{});
    for (const char* name : kLevel6Scenarios) {
        SCOPED_TRACE(name);
        const std::string original = sourcePath(std::string("tests/scenarios/missions/") + name + ".yaml");
        const std::string copy = dir.file(std::string(name) + ".yaml");
        writeFile(copy,
                  std::regex_replace(readFile(original), std::regex("scene: Level6\\b"), "scene: Roadkill"));
        const engine::ScenarioResult before = play(original, sourcePath("content"));
        const engine::ScenarioResult after = play(copy, dir.path());
        ASSERT_TRUE(before.passed) << before.failure;
        EXPECT_TRUE(after.passed) << after.failure;
        std::vector<std::string> expected;
        for (const std::string& line : before.trace)
            expected.push_back(std::regex_replace(line, std::regex("Level6\\b"), "Roadkill"));
        EXPECT_EQ(after.trace, expected);
    }
}
