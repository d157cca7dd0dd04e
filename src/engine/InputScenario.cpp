/*
 * Turns scenario entries into calls on the world's ScriptedInput, each followed by one frame so
 * that the game can react; the cursor expectation reads the world's input state instead. The key
 * steps first pass through keyOf, which settles the key and the presence of a scripted input
 * before anything is pressed. ScenarioRunner knows these handlers by name only after
 * registerInputScenarios has run.
 */
#include "engine/InputScenario.h"

#include "engine/Scenario.h"
#include "engine/ScriptedInput.h"
#include "platform/input/Input.h"

namespace engine {

namespace {

ScriptedInput& scripted(ScenarioRun& run, const yaml::Node& v, const char* what) {
    // The next line dereferences the same pointer, so this relies on fail not returning.
    if (!run.world().scriptedInput()) run.fail(v, std::string(what) + ": this world has no scripted input");
    return *run.world().scriptedInput();
}

platform::KeyCode keyOf(ScenarioRun& run, const yaml::Node& v, const char* what) {
    // A list or mapping becomes nullopt here and so fails like an unknown name.
    auto key = v.isScalar() ? platform::keyFromName(v.scalar()) : std::nullopt;
    if (!key) run.fail(v, std::string(what) + ": unknown key " + ScenarioRun::text(v));
    // Called only for its check; the result is dropped. An unknown key is reported before a
    // lacking scripted input.
    scripted(run, v, what);
    return *key;
}

void stepKey(ScenarioRun& run, const yaml::Node& v) {
    const platform::KeyCode key = keyOf(run, v, "key");
    scripted(run, v, "key").pressKey(key);
    // The key's way up belongs to the frame after this one, which a later step has to run.
    run.runFrames(1);
}

void stepHold(ScenarioRun& run, const yaml::Node& v) {
    const platform::KeyCode key = keyOf(run, v, "hold");
    scripted(run, v, "hold").holdKey(key);
    run.runFrames(1);
}

void stepRelease(ScenarioRun& run, const yaml::Node& v) {
    const platform::KeyCode key = keyOf(run, v, "release");
    scripted(run, v, "release").releaseKey(key);
    run.runFrames(1);
}

void stepTouch(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isSequence() || v.size() != 2) run.fail(v, "touch: expected [x, y] in screen pixels");
    platform::Vector2 p{run.number(v[0], "touch"), run.number(v[1], "touch")};
    scripted(run, v, "touch").tap(p);
    run.runFrames(1);
}

void expectCursor(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "cursor: expected {visible: v, lock: None|Locked|Confined}");
    const platform::InputState& in = run.world().input();
    // Only the entries given are compared: {visible: false} says nothing about the lock, and an
    // empty mapping passes. An unknown entry fails, so a misspelt one does not pass unnoticed.
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        if (key == "visible") {
            if (run.boolean(x, "cursor.visible") != in.cursorVisible)
                run.fail(x, std::string("cursor.visible: expected ") + ScenarioRun::text(x) + ", saw " +
                                (in.cursorVisible ? "true" : "false"));
        } else if (key == "lock") {
            if (run.enumValue<platform::CursorLockMode>(x, "cursor.lock") != in.cursorLock)
                run.fail(x, "cursor.lock: expected " + ScenarioRun::text(x) + ", saw " +
                                ScenarioRun::enumText(in.cursorLock));
        } else {
            run.fail(k, "cursor: unknown entry " + key + " (visible, lock)");
        }
    }
}

}  // namespace

void registerInputScenarios() {
    ScenarioRunner::addStep("key", stepKey);
    ScenarioRunner::addStep("hold", stepHold);
    ScenarioRunner::addStep("release", stepRelease);
    ScenarioRunner::addStep("touch", stepTouch);
    ScenarioRunner::addExpectation("cursor", expectCursor);
}

}  // namespace engine
