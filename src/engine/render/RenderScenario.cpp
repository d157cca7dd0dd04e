/*
 * Checks what the headless render saw against a scenario's expectations. Each checker takes the
 * YAML node of its own key, reads the state of the run's world and calls run.fail on the node that
 * is wrong. The checkers dereference a value straight after testing it, so they depend on fail not
 * returning. The capture check also uses mark, a position in the capture list that the expect hook
 * moves.
 */
#include "engine/render/RenderScenario.h"

#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/HeadlessServices.h"
#include "engine/Scenario.h"
#include "engine/render/HeadlessRender.h"
#include "platform/render/Material.h"

namespace engine {

namespace {

void expectCaptured(ScenarioRun& run, const yaml::Node& v) {
    auto& r = run.headless(v, headlessRender(run.world()), "captured");
    std::vector<std::string> seen;
    // Starts at mark, so captures taken before it are left out: with mark 2 and five captures, the
    // names of captures 2, 3 and 4 are compared.
    for (size_t i = r.mark; i < r.captures().size(); ++i) seen.push_back(r.captures()[i].fileName);
    run.expectNames(v, "captured", seen);
}

void expectQuality(ScenarioRun& run, const yaml::Node& v) {
    auto& r = run.headless(v, headlessRender(run.world()), "quality");
    auto n = v.asInt();
    if (!n) run.fail(v, "quality: expected a level");
    if (*n != r.qualityLevel())
        run.fail(v,
                 "quality: expected " + ScenarioRun::text(v) + ", saw " + std::to_string(r.qualityLevel()));
}

// material: {Hair: hair_long}: the material's current main texture, by name ("" for none).
void expectMaterial(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "material: expected {material: texture}");
    for (auto [k, x] : v.entries()) {
        const std::string name(k.scalar());
        // The static_cast holds because the predicate accepts only objects that are a Material.
        auto* m = static_cast<platform::Material*>(run.world().content().findAsset(
            name, [](platform::Object* o) { return dynamic_cast<platform::Material*>(o) != nullptr; }));
        if (!m) run.fail(k, "material: no material " + name);
        if (!x.isScalar()) run.fail(x, "material." + name + ": expected a texture name");
        const std::string seen = m->mainTexture ? m->mainTexture->name() : "";
        if (x.scalar() != seen)
            run.fail(x, "material." + name + ": expected main texture " + ScenarioRun::text(x) + ", saw " +
                            (seen.empty() ? "none" : seen));
    }
}

}  // namespace

void registerRenderScenarios() {
    ScenarioRunner::addExpectation("captured", expectCaptured);
    ScenarioRunner::addExpectation("quality", expectQuality);
    ScenarioRunner::addExpectation("material", expectMaterial);
    ScenarioRunner::addExpectHook([](ScenarioRun& run) {
        // Moves mark to the end of the list, so captures already there don't count again; a world
        // without a headless render is skipped.
        if (auto* r = headlessRender(run.world())) r->mark = r->captures().size();
    });
}

}  // namespace engine
