/*
 * Compares what a scenario expects of animators with what they show, and reports a difference
 * through run.fail. For each object path it finds the Animator and settles which controller gives
 * the keys their meaning. Each key is then tried as a state, next as a weight and last as a
 * parameter. An animator whose binding is still pending has no playing layers to read, so its
 * values come from the controller's defaults instead.
 */
#include "engine/anim/AnimatorScenario.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/Scenario.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"

namespace engine {

namespace {

// "state" -> 0, "state2" -> 2 (and "weight3" -> 3 with the prefix "weight"); -1 for any other key.
int stateKeyLayer(std::string_view key, std::string_view prefix = "state") {
    if (key.substr(0, prefix.size()) != prefix) return -1;
    // A bare "weight" has no layer number, so it returns -1 and is looked up as a parameter name
    // instead.
    if (key.size() == prefix.size()) return prefix == "state" ? 0 : -1;
    int n = 0;
    for (char ch : key.substr(prefix.size())) {
        // The bound is tested before the digit is added, so n stops at 10009 at most (1000, then
        // one more digit) and the int cannot overflow. The cast matters because isdigit is
        // undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(ch)) || n > 1000) return -1;
        n = n * 10 + (ch - '0');
    }
    return n;
}

void expectAnimator(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping())
        run.fail(v, "animator: expected {Path: {parameter: true|false, state: Name, weightN: w}}");
    for (auto [path, checks] : v.entries()) {
        const std::string where = "animator " + std::string(path.scalar());
        platform::GameObject& o = run.object(path, path.scalar());
        auto* a = o.getComponent<platform::Animator>();
        if (!a) run.fail(path, where + ": the object has no Animator");
        const platform::AnimatorController* c = a->controllerData();
        // An animator that has not bound yet (never active) reads as the fresh start it will make;
        // the expectation looks at the controller without binding it, so it changes nothing.
        const bool fresh = !c && a->bindPending() && !a->controller.empty();
        // No error text is requested: a controller that fails to load leaves c null and is
        // reported by the check below.
        if (fresh)
            if (auto* service = platform::findService<platform::AnimationService>())
                c = service->controller(a->controller, nullptr);
        if (!c) run.fail(path, where + ": the Animator has no controller bound");
        if (!checks.isMapping()) run.fail(checks, where + ": expected {parameter: true|false, state: Name}");
        for (auto [k, x] : checks.entries()) {
            const std::string key(k.scalar());
            if (const int layer = stateKeyLayer(key); layer >= 0) {
                if (layer >= static_cast<int>(c->layers.size()))
                    run.fail(
                        k, where + ": controller \"" + c->name + "\" has no layer " + std::to_string(layer));
                if (!x.isScalar()) run.fail(x, where + ": " + key + ": expected a state name");
                const auto& def = c->layers[static_cast<size_t>(layer)];
                // Checked before the comparison, so a misspelt state name is reported as unknown
                // and not as a mismatch.
                if (def.stateIndex(x.scalar()) < 0)
                    run.fail(x, where + ": no state \"" + std::string(x.scalar()) + "\" on layer " +
                                    std::to_string(layer) + " of controller \"" + c->name + "\"");
                const std::string& seen = fresh ? def.states[static_cast<size_t>(def.defaultState)].name
                                                : a->currentStateName(layer);
                // During a crossfade the old state stays current, so expecting the target before
                // the fade ends fails here; the message then adds "(fading out)".
                if (seen != x.scalar())
                    run.fail(k, where + ": " + key + ": expected " + std::string(x.scalar()) + ", saw " +
                                    seen + (!fresh && a->isInTransition(layer) ? " (fading out)" : ""));
                continue;
            }
            if (const int layer = stateKeyLayer(key, "weight"); layer >= 0) {
                // `weightN: w`: the weight of layer N.
                if (layer >= static_cast<int>(c->layers.size()))
                    run.fail(
                        k, where + ": controller \"" + c->name + "\" has no layer " + std::to_string(layer));
                const float want = run.number(x, "animator weight");
                const float seen =
                    fresh ? c->layers[static_cast<size_t>(layer)].weight : a->getLayerWeight(layer);
                if (std::fabs(seen - want) > 1e-4f)
                    run.fail(k, where + ": " + key + ": expected " + ScenarioRun::text(x) + ", saw " +
                                    std::to_string(seen));
                continue;
            }
            const int p = c->parameterIndex(key);
            if (p < 0)
                run.fail(k, where + ": no parameter \"" + key + "\" in controller \"" + c->name + "\"");
            // A quoted "true" is text, which leaves `want` empty and fails the check.
            auto want = x.isScalar() && !x.quoted() ? x.asBool() : std::nullopt;
            if (!want) run.fail(x, where + ": " + key + ": expected true or false");
            // Bit p of defaultParameters holds the default of parameter p: with defaults of binary
            // 100, parameter 2 reads true and parameters 0 and 1 read false.
            const bool seen = fresh ? ((c->defaultParameters >> p) & 1u) != 0 : a->getBool(p);
            if (seen != *want)
                run.fail(k, where + ": " + key + ": expected " + (*want ? "true" : "false") + ", saw " +
                                (seen ? "true" : "false"));
        }
    }
}

}  // namespace

void registerAnimatorScenarios() {
    ScenarioRunner::addExpectation("animator", expectAnimator);
}

}  // namespace engine
