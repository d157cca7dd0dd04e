// One frame of a lap race in the shipped race scene "Game Play 1": the player's vehicle driven on
// the gas key, seven rivals on the traffic kit's racing lines, the physics step with the road,
// barriers and trigger zones, both race controllers' per-frame steps (one of them switched off),
// the HUD labels and the frame's bookkeeping. Reported in microseconds per frame; the budget is
// 330 us (2% of a 60 Hz frame) on one core.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engine/Content.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "platform/core/Registry.h"
#include "platform/store/Prefs.h"

namespace {

void BM_RaceFrame(benchmark::State& state) {
    bench_support::registerAll();
    engine::WorldOptions o;
    o.content = engine::Content::load(std::string(STREETLINE_SOURCE_DIR) + "/content");
    engine::World world(std::move(o));
    platform::Prefs::setInt("Track", 2);
    platform::Prefs::setInt("mode", 2);
    platform::Prefs::setInt("RaceController", 2);
    if (auto err = world.loadSceneNow("Game Play 1")) {
        state.SkipWithError(err->c_str());
        return;
    }
    constexpr float dt = 1.0f / 60.0f;
    // Past the countdown: the rivals are released and on their way; the player drives.
    for (int i = 0; i < 300; ++i) world.frame(dt);
    world.scriptedInput()->holdKey(platform::KeyCode::W);
    for (int i = 0; i < 60; ++i) world.frame(dt);
    for (auto _ : state) world.frame(dt);
    state.counters["physicsSteps"] = static_cast<double>(world.timeState().physicsSteps);
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
