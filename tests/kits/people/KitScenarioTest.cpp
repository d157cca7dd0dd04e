// The kits through the scenario language: calls set the controller's input and hurt it, a
// passer-by is shot dead by name, the advert service clears what it showed.
#include <gtest/gtest.h>

#include "engine/Scenario.h"
#include "support/TestWorld.h"

using testing_support::sourcePath;

TEST(KitScenario, OnFootPedestrianAndAdvertsRunAsAScenario) {
    engine::ScenarioRunner::Options o;
    o.contentRoot = sourcePath("tests/fixtures/kits/people");
    auto result = engine::ScenarioRunner::run(sourcePath("tests/fixtures/kits/people/on_foot.yaml"), o);
    EXPECT_TRUE(result.passed) << result.failure;
}
