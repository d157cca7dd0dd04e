// The scenario expectation `animator`: parameters by name, `state` / `stateN` per layer, and
// failures that say what was expected and what was seen.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Scenario.h"
#include "platform/anim/Animator.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// Lets a scenario flip the walker fixture's Fast parameter through a designer-style operation.
struct AnimSprintSwitch : Behaviour {
    // Expects an Animator on the same object. The parameter changes at once, but the state follows
    // in the next animation step, hence the extra frame in the scenario.
    void Sprint() { getComponent<Animator>()->setBool("Fast", true); }
    static void reflect(Reflect<AnimSprintSwitch>& r) { r.op("Sprint", &AnimSprintSwitch::Sprint); }
};

// Writes a scenario around the given steps and runs it. The steps must be indented as list items,
// since they are pasted below the steps key.
engine::ScenarioResult runSteps(const std::string& name, const std::string& steps) {
    Registry::instance().component<AnimSprintSwitch>("AnimSprintSwitch");
    // The name alone tells files apart: the failure cases all use "fail" and overwrite one
    // another's file, which works because they run in turn.
    const std::string path = "/tmp/streetline-anim-scenario-" + name + ".yaml";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the runner opens it.
    std::ofstream(path) << "file: " << testing_support::sourcePath("tests/fixtures/animators/scenes/rig.yaml")
                        << "\nsteps:\n"
                        << steps;
    engine::ScenarioRunner::Options o;
    o.contentRoot = testing_support::sourcePath("tests/fixtures");
    return engine::ScenarioRunner::run(path, o);
}

}  // namespace

// Checks both layers before and after the switch; the second layer must stay in sway while the
// first goes from stride to sprint.
TEST(AnimatorScenario, ChecksParametersAndTheStateOfEachLayer) {
    auto r = runSteps("pass", R"(
  - frames: 1
  - expect: {animator: {Runner: {Fast: false, state: stride, state1: sway}}}
  # Never active: it has not taken up its controller yet and reads as a fresh start.
  - expect: {animator: {Sleeper: {Fast: false, state: stride, state1: sway}}}
  - call: Runner.Sprint
  - frames: 1
  - expect:
      animator: {Runner: {Fast: true, state: sprint, state1: sway}}
)");
    EXPECT_TRUE(r.passed) << r.failure;
}

TEST(AnimatorScenario, FailuresSayWhatWasExpectedAndWhatWasSeen) {
    struct Case {
        const char* name;
        const char* expect;
        // A fragment that the failure text must contain, not the whole text.
        const char* says;
    };
    const Case cases[] = {
        {"wrong state", "{Runner: {state: sprint}}", "animator Runner: state: expected sprint, saw stride"},
        {"wrong parameter", "{Runner: {Fast: true}}", "animator Runner: Fast: expected true, saw false"},
        {"not yet bound", "{Sleeper: {state: sprint}}",
         "animator Sleeper: state: expected sprint, saw stride"},
        {"unknown parameter", "{Runner: {Slow: true}}", "no parameter \"Slow\" in controller \"walker\""},
        {"unknown state", "{Runner: {state1: swing}}", "no state \"swing\" on layer 1"},
        {"unknown layer", "{Runner: {state2: sway}}", "controller \"walker\" has no layer 2"},
        {"not a bool", "{Runner: {Fast: maybe}}", "Fast: expected true or false"},
        {"no animator", "{Plain: {state: idle}}", "animator Plain: the object has no Animator"},
        {"no object", "{Nobody: {state: idle}}", "no object at path \"Nobody\""},
    };
    for (const Case& c : cases) {
        // Closes the brace opened before c.expect, giving for example {animator: {Runner: {state:
        // sprint}}}. The frame is step 1, so the failing expectation is reported as step 2.
        auto r = runSteps("fail", std::string("  - frames: 1\n  - expect: {animator: ") + c.expect + "}\n");
        EXPECT_FALSE(r.passed) << c.name;
        EXPECT_NE(r.failure.find(c.says), std::string::npos) << c.name << ": " << r.failure;
        EXPECT_NE(r.failure.find("step 2 (expect)"), std::string::npos) << c.name << ": " << r.failure;
    }
}
