// The UI's scenario steps and expectations, run the way `streetline run` runs them, on the two
// panel fixture: what passes, and the message each kind of failure gives.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Scenario.h"
#include "platform/core/GameObject.h"
#include "support/TestWorld.h"

namespace {

// Handlers that take the dialog away while its click is routed.
struct UiVanish : platform::Behaviour {
    void Vanish() { platform::destroy(gameObject()); }
    void Hide() { gameObject().setActive(false); }
    // The strings given to op are the names under which the two handlers can be looked up through
    // reflection, so renaming one here breaks whatever refers to it by that string.
    static void reflect(platform::Reflect<UiVanish>& r) {
        r.op("Vanish", &UiVanish::Vanish).op("Hide", &UiVanish::Hide);
    }
};

// Writes a scenario file around `steps` and runs it. The text is pasted in as raw YAML, so each
// step needs the two-space indent and the dash of the list it continues. `name` becomes part of
// the file's path: two cases sharing a name would write to the same file.
engine::ScenarioResult runSteps(const std::string& name, const std::string& steps,
                                const char* fixture = "tests/fixtures/ui/two_panels.yaml") {
    const std::string path = "/tmp/streetline-ui-scenario-" + name + ".yaml";
    std::ofstream(path) << "file: " << testing_support::sourcePath(fixture) << "\nsteps:\n  - frames: 1\n"
                        << steps;
    engine::ScenarioRunner::Options o;
    o.contentRoot = testing_support::sourcePath("tests/fixtures");
    return engine::ScenarioRunner::run(path, o);
}

}  // namespace

TEST(UiScenario, StepsAndExpectationsHoldOnTheFixture) {
    // Only First's group is set to 0.5, yet Next reads 0.5 too, since an element's alpha includes
    // the groups above it. The last expectation wants 1 for First, so the clicks must have undone
    // the 0.5 written at the start.
    const auto r = runSteps(
        "pass", R"(  - set: {Canvas/First/Next/Image.fillAmount: 0.5, Canvas/First/CanvasGroup.alpha: 0.5}
  - expect:
      fill: {Canvas/First/Next: 0.5}
      alpha: {Canvas/First/Next: 0.5, Canvas/First: 0.5}
      text: {Canvas/Second/Title: "Second panel"}
  - click: Canvas/First/Next
  - expect:
      interactable: {Canvas/Second/Back: true, Canvas/First/Next: false}
  - click: Canvas/Second/Back
  - expect:
      alpha: {Canvas/First: 1}
)");
    EXPECT_TRUE(r.passed) << r.failure;
}

TEST(UiScenario, FailuresNameWhatWasExpectedAndWhy) {
    struct Case {
        const char* name;
        const char* steps;
        // A fragment that must occur somewhere in the message. In the group case ":4:12:" points
        // at the click's value: in "  - click: Canvas" the path starts at column 12. The covered
        // case shows that a panel whose alpha is 0 still takes the hit once it blocks raycasts.
        const char* failure;
    } cases[] = {
        {"group", "  - click: Canvas/Second/Back\n",
         ":4:12: step 2 (click): click: Canvas/Second/Back cannot take the click: the CanvasGroup on "
         "Canvas/Second "
         "is not interactable"},
        {"no-button", "  - click: Canvas/First/Title\n", "click: no Button at \"Canvas/First/Title\""},
        {"no-object", "  - click: Canvas/Nobody\n", "no object at path \"Canvas/Nobody\""},
        {"not-interactable",
         "  - set: {Canvas/First/Next/Button.interactable: false}\n  - click: Canvas/First/Next\n",
         "cannot take the click: the Button is not interactable"},
        {"covered",
         "  - set: {Canvas/Second/CanvasGroup.blocksRaycasts: true}\n  - click: Canvas/First/Next\n",
         "cannot take the click: it is covered by Canvas/Second at (640, 260)"},
        {"text", "  - expect: {text: {Canvas/First/Title: \"Second\"}}\n",
         "text Canvas/First/Title: expected \"Second\", saw \"First panel\""},
        {"no-text", "  - expect: {text: {Canvas/First: \"x\"}}\n", "text: no Text at \"Canvas/First\""},
        {"fill", "  - expect: {fill: {Canvas/First/Next: 0.5}}\n",
         "fill Canvas/First/Next: expected 0.5, saw 1"},
        {"alpha", "  - expect: {alpha: {Canvas/Second/Back: 1}}\n",
         "alpha Canvas/Second/Back: expected 1, saw 0"},
        {"interactable", "  - expect: {interactable: {Canvas/Second/Back: true}}\n",
         "interactable Canvas/Second/Back: expected true, saw false (the CanvasGroup on Canvas/Second is not "
         "interactable)"},
        {"not-interactable-expected", "  - expect: {interactable: {Canvas/First/Next: false}}\n",
         "interactable Canvas/First/Next: expected false, saw true"},
    };
    for (const auto& c : cases) {
        // Each case loads the fixture anew, so a value set in one does not reach the next.
        const auto r = runSteps(c.name, c.steps);
        EXPECT_FALSE(r.passed) << c.name;
        EXPECT_NE(r.failure.find(c.failure), std::string::npos) << c.name << ": " << r.failure;
    }
}

TEST(UiScenario, AClickCountsWhenItsHandlerTakesTheButtonAway) {
    // Registration comes before the first run, so the type is known by this name when a scene is
    // loaded.
    platform::Registry::instance().component<UiVanish>("UiVanish");
    struct Case {
        const char* name;
        const char* steps;
    } cases[] = {
        {"hide", "  - click: Canvas/Dialog/Hide\n  - expect: {active: {Canvas/Dialog: false}}\n"},
        {"destroy", "  - click: Canvas/Dialog/Close\n  - expect: {active: {Canvas/Dialog: false}}\n"},
    };
    for (const auto& c : cases) {
        const auto r = runSteps(c.name, c.steps, "tests/fixtures/ui/closing_panel.yaml");
        EXPECT_TRUE(r.passed) << c.name << ": " << r.failure;
    }
}
