// Pictures of headless runs: drawn offscreen with no display at all, the frame at a `picture:`
// step and at the first failure is what the window shows, and the top-down map shows the scene's
// colliders, triggers, the player's trail and the checks (the failing one red).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "desktop/DesktopSupport.h"
#include "desktop/Pictures.h"
#include "engine/Scenario.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using desktop_test::Picture;

namespace {

// Runs `text` as a scenario file with pictures going to the folder of `dir`; the result.
engine::ScenarioResult runWithPictures(const testing_support::TempDir& dir, const std::string& text,
                                       std::vector<std::string>& written) {
    const std::string file = dir.file("drive.yaml");
    std::ofstream(file) << text;
    desktop::ScenarioPictures pictures(dir.file("pictures"), file);
    engine::ScenarioRunner::Options o;
    o.contentRoot = testing_support::sourcePath("content");
    o.observer = &pictures;
    engine::ScenarioResult r = engine::ScenarioRunner::run(file, o);
    written = pictures.written();
    return r;
}

// The share of pixels that differ from the first one: a picture that drew nothing is uniform.
float variety(const Picture& p) {
    const platform::Color first = p.at(0, 0);
    return p.shareWhere(
        0, 0, static_cast<float>(p.width), static_cast<float>(p.height), [&](platform::Color c) {
            return std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 0.05f;
        });
}

TEST(Pictures, FailingRunGivesItsFrameAndAMapWithoutAnyDisplay) {
    // Whatever the test runs under, the pictures need no X server.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    testing_support::TempDir dir;
    std::vector<std::string> written;
    const engine::ScenarioResult r = runWithPictures(dir, R"(scene: "Game Play 1"
prefs: {level: 1, Track: 1, mode: 1, RaceController: 1}
steps:
  - frames: 1
  - seconds: 4.1
  - hold: W
  - seconds: 2
  - picture: driving
  - seconds: 1
  - expect: {static: {gameplan.compBox: true}}
)",
                                                     written);
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_FALSE(r.passed);
    const std::string folder = dir.file("pictures");
    ASSERT_EQ(written, (std::vector<std::string>{folder + "/drive-driving.png", folder + "/drive-failure.png",
                                                 folder + "/drive-map-Game_Play_1.png"}));

    const Picture driving = Picture::read(written[0]);
    ASSERT_EQ(driving.width, 1280);
    ASSERT_EQ(driving.height, 720);
    EXPECT_GT(variety(driving), 0.3f);
    // The race HUD's clock is drawn over the scene (white text in the top centre band).
    EXPECT_GT(driving.share(590, 650, 100, 50, platform::Color::white(), 0.1f), 0.05f);
    const Picture failure = Picture::read(written[1]);
    EXPECT_EQ(failure.width, 1280);
    EXPECT_GT(variety(failure), 0.3f);

    const Picture map = Picture::read(written[2]);
    ASSERT_GT(map.width, 500);
    auto share = [&](platform::Color c, float tol) {
        return map.share(0, 0, static_cast<float>(map.width), static_cast<float>(map.height), c, tol);
    };
    EXPECT_GT(share({0.55f, 0.6f, 0.68f, 1}, 0.03f), 0.05f);  // the barriers
    EXPECT_GT(share({1, 0.25f, 0.85f, 1}, 0.05f), 0.0f);      // the trail
    EXPECT_GT(share({1, 0.15f, 0.1f, 1}, 0.05f), 0.0f);       // the failing check
    EXPECT_GT(share({0.3f, 0.85f, 1, 1}, 0.1f), 0.0f);        // the rivals' paths
}

TEST(Pictures, PassingRunWithoutPictureStepsGivesOnlyItsMap) {
    testing_support::TempDir dir;
    std::vector<std::string> written;
    const engine::ScenarioResult r = runWithPictures(dir, R"(scene: "Game Play 1"
prefs: {level: 1, Track: 1, mode: 1, RaceController: 1}
steps:
  - frames: 2
  - expect: {static: {gameplan.compBox: false}}
)",
                                                     written);
    EXPECT_TRUE(r.passed) << r.failure;
    EXPECT_EQ(written, (std::vector<std::string>{dir.file("pictures") + "/drive-map-Game_Play_1.png"}));
}

}  // namespace
