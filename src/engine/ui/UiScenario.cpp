/*
 * Drives and inspects the UI from scenario files. The steps turn a button path or a screen point
 * into scripted touches, then run one frame so that the UI runtime handles them as it would real
 * input; the expectations read components and compare without running a frame. Failures go through
 * run.fail, which must not return, since the code after it uses what was just checked. A press and
 * its lift share nothing here but the finger that ScriptedInput holds at the point.
 */
#include "engine/ui/UiScenario.h"

#include <cmath>
#include <sstream>

#include "engine/Scenario.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "engine/ui/UiSystem.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {

// Stream formatting drops trailing zeros, so a failure reads 0.5 and not 0.500000 as
// std::to_string would give.
std::string show(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Gets the UI runtime or fails at the given node, so callers can use the reference without a test
// of their own.
UiSystem& ui(ScenarioRun& run, const yaml::Node& at, const char* what) {
    UiSystem* s = uiSystem(run.world());
    if (!s) run.fail(at, std::string(what) + ": this world has no UI runtime");
    return *s;
}

// Finds the object by path, then its component of type T; the type name is passed as text only for
// the message. The reference lasts only as long as the component, so code that runs frames
// afterwards must keep a handle instead.
template <class T>
T& componentAt(ScenarioRun& run, const yaml::Node& at, std::string_view path, const char* what,
               const char* type) {
    platform::GameObject& o = run.object(at, path);
    T* c = o.getComponent<T>();
    if (!c) run.fail(at, std::string(what) + ": no " + type + " at \"" + std::string(path) + "\"");
    return *c;
}

// Fails when the node is not a mapping, then hands over its key and value nodes in turn, so a
// callback can blame whichever of the two is wrong. An empty mapping checks nothing and passes.
void forEachEntry(ScenarioRun& run, const yaml::Node& v, const char* what, const char* shape,
                  const std::function<void(const yaml::Node&, const yaml::Node&)>& fn) {
    if (!v.isMapping()) run.fail(v, std::string(what) + ": expected " + shape);
    for (auto [k, x] : v.entries()) fn(k, x);
}

bool close(float seen, float want) {
    return std::fabs(seen - want) <= 1e-5f + 1e-5f * std::fabs(want);
}

// A tap (click) or a held touch (press) at the centre of the button at `v`.
void touchButton(ScenarioRun& run, const yaml::Node& v, const char* what, bool held) {
    const std::string w(what);
    if (!v.isScalar()) run.fail(v, w + ": expected the path of a Button");
    const std::string path(v.scalar());
    auto& button = componentAt<platform::Button>(run, v, path, what, "Button");
    UiSystem& u = ui(run, v, what);
    // Asked before any touch is made, so the step fails with the reason and leaves the input
    // alone. It also lays the UI out, and it refuses a button without a centre, which is why
    // clickPoint can be dereferenced below.
    if (auto why = u.clickRefusal(button)) run.fail(v, w + ": " + path + " cannot take the click: " + *why);
    if (!run.world().scriptedInput()) run.fail(v, w + ": this world has no scripted input");
    ScriptedInput& input = *run.world().scriptedInput();
    const platform::Vector2 p = *u.clickPoint(button);
    const platform::Handle h = button.handle();
    if (held) {
        // Lift finds its finger by position, so two fingers on one point could not be told apart.
        if (input.heldFingerAt(p) >= 0) run.fail(v, w + ": a finger is already down on " + path);
        input.pressTouch(p, input.freeFinger());
    } else {
        input.tap(p);
    }
    // The touch is only queued until a frame runs; the click and its handlers happen in here.
    run.runFrames(1);
    // By handle: a handler may have destroyed the button (a dialog's close button) by now.
    if (!u.clickedThisFrame(h))
        run.fail(v, w + ": the touch at " + platform::toString(p) + " did not reach " + path);
}

void stepClick(ScenarioRun& run, const yaml::Node& v) {
    touchButton(run, v, "click", false);
}

// The screen point of `press: [x, y]` / `lift: [x, y]`.
platform::Vector2 pointOf(ScenarioRun& run, const yaml::Node& v, const char* what) {
    if (v.size() != 2)
        run.fail(v, std::string(what) + ": expected [x, y] in screen pixels or the path of a Button");
    // Tested here so that the press and lift steps can dereference scriptedInput once they have
    // their point.
    if (!run.world().scriptedInput()) run.fail(v, std::string(what) + ": this world has no scripted input");
    return {run.number(v[0], what), run.number(v[1], what)};
}

// `press: Path` (a touch goes down on the button) or `press: [x, y]` (a finger put down at a point,
// such as a pedal): it stays down until `lift:` names the same button or point.
void stepPress(ScenarioRun& run, const yaml::Node& v) {
    // A node that isn't a list is taken as a button path, and touchButton rejects it if it isn't a
    // scalar.
    if (!v.isSequence()) return touchButton(run, v, "press", true);
    const platform::Vector2 p = pointOf(run, v, "press");
    ScriptedInput& input = *run.world().scriptedInput();
    if (input.heldFingerAt(p) >= 0) run.fail(v, "press: a finger is already down at " + ScenarioRun::text(v));
    // Unlike the button form, a point isn't checked for anything beneath it: the finger goes down
    // even where no control takes it.
    input.pressTouch(p, input.freeFinger());
    run.runFrames(1);
}

// `lift: Path` / `lift: [x, y]`: the finger held there goes up (its touch ends in the next frame).
void stepLift(ScenarioRun& run, const yaml::Node& v) {
    platform::Vector2 p;
    if (v.isSequence()) {
        p = pointOf(run, v, "lift");
    } else {
        if (!v.isScalar()) run.fail(v, "lift: expected the path of the pressed Button or [x, y]");
        auto& button = componentAt<platform::Button>(run, v, v.scalar(), "lift", "Button");
        if (!run.world().scriptedInput()) run.fail(v, "lift: this world has no scripted input");
        // Asks only for the point and not for clickRefusal, so a button that was covered or
        // disabled while held can still be let go.
        const auto point = ui(run, v, "lift").clickPoint(button);
        if (!point) run.fail(v, "lift: " + std::string(v.scalar()) + " is not on the screen");
        p = *point;
    }
    ScriptedInput& input = *run.world().scriptedInput();
    const int finger = input.heldFingerAt(p);
    if (finger < 0) run.fail(v, "lift: no finger is down at " + ScenarioRun::text(v));
    input.liftTouch(finger);
    // The release is handled in this frame, so what onRelease does is visible to the next step.
    run.runFrames(1);
}

void expectText(ScenarioRun& run, const yaml::Node& v) {
    forEachEntry(run, v, "text", "{Path: \"text\"}", [&](const yaml::Node& k, const yaml::Node& x) {
        if (!x.isScalar()) run.fail(x, "text: expected a text");
        auto& t = componentAt<platform::Text>(run, k, k.scalar(), "text", "Text");
        // The comparison is exact, including case and spaces.
        if (t.text != x.scalar())
            run.fail(k, "text " + std::string(k.scalar()) + ": expected \"" + std::string(x.scalar()) +
                            "\", saw \"" + t.text + "\"");
    });
}

void expectFill(ScenarioRun& run, const yaml::Node& v) {
    forEachEntry(run, v, "fill", "{Path: 0.5}", [&](const yaml::Node& k, const yaml::Node& x) {
        const float want = run.number(x, "fill");
        auto& img = componentAt<platform::Image>(run, k, k.scalar(), "fill", "Image");
        if (!close(img.fillAmount(), want))
            run.fail(k, "fill " + std::string(k.scalar()) + ": expected " + ScenarioRun::text(x) + ", saw " +
                            show(img.fillAmount()));
    });
}

void expectAlpha(ScenarioRun& run, const yaml::Node& v) {
    forEachEntry(run, v, "alpha", "{Path: 1}", [&](const yaml::Node& k, const yaml::Node& x) {
        const float want = run.number(x, "alpha");
        // Needs just an object at the path, not a CanvasGroup on it, because the alpha is combined
        // from the groups that apply there.
        const float seen = platform::CanvasGroup::combinedAlpha(run.object(k, k.scalar()));
        if (!close(seen, want))
            run.fail(k, "alpha " + std::string(k.scalar()) + ": expected " + ScenarioRun::text(x) + ", saw " +
                            show(seen));
    });
}

void expectInteractable(ScenarioRun& run, const yaml::Node& v) {
    forEachEntry(run, v, "interactable", "{Path: true|false}", [&](const yaml::Node& k, const yaml::Node& x) {
        auto want = x.asBool();
        if (!want) run.fail(x, "interactable: expected true or false");
        auto& button = componentAt<platform::Button>(run, k, k.scalar(), "interactable", "Button");
        // The same question the click step asks, so true here means a click step would not be
        // refused at this moment. The reason is shown when true was wanted; when false was wanted,
        // any reason will do.
        const auto why = ui(run, k, "interactable").clickRefusal(button);
        if (*want && why)
            run.fail(k,
                     "interactable " + std::string(k.scalar()) + ": expected true, saw false (" + *why + ")");
        if (!*want && !why)
            run.fail(k, "interactable " + std::string(k.scalar()) + ": expected false, saw true");
    });
}

}  // namespace

// The names given here are the keys that scenario files use.
void registerUiScenarios() {
    ScenarioRunner::addStep("click", stepClick);
    ScenarioRunner::addStep("press", stepPress);
    ScenarioRunner::addStep("lift", stepLift);
    ScenarioRunner::addExpectation("text", expectText);
    ScenarioRunner::addExpectation("fill", expectFill);
    ScenarioRunner::addExpectation("alpha", expectAlpha);
    ScenarioRunner::addExpectation("interactable", expectInteractable);
}

}  // namespace engine
