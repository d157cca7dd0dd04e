// One frame of a mission in the shipped mission scenes "Level1" to "Level15": the passers-by and
// the traffic on their paths, the shooters, the physics step with the city's colliders and trigger
// zones, the mission's own scripts, the HUD with its mini-map and the frame's bookkeeping, while
// the player walks back and forth on the movement keys. The scene is named by the list, not by its
// file, so a mission that gets a file of its own is measured as it stands. Reported in
// microseconds per frame; the budget is 330 us (2% of a 60 Hz frame) on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "BenchSupport.h"
#include "engine/Content.h"
#include "engine/HeadlessServices.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "engine/audio/HeadlessAudio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWalkFrames = 90;  // each way: 1.5 s forward, 1.5 s back

void BM_MissionFrame(benchmark::State& state, const std::string& scene) {
    bench_support::registerAll();
    engine::WorldOptions o;
    o.content = engine::Content::load(std::string(STREETLINE_SOURCE_DIR) + "/content");
    engine::World world(std::move(o));
    if (auto err = world.loadSceneNow(scene)) {
        state.SkipWithError(err->c_str());
        return;
    }
    engine::ScriptedInput& input = *world.scriptedInput();
    // Two seconds in: the scene's start-up (the phone call, the first spawns) is behind it.
    for (int i = 0; i < 120; ++i) world.frame(kDt);
    platform::Log::clear();
    // How far the player got from where the walk began: the walk is really played.
    platform::GameObject* player = platform::findWithTag("Player");
    const platform::Vector3 start = player ? player->transform().position() : platform::Vector3{};
    float farthest = 0.0f;
    bool forward = true;
    int walked = 0;
    input.holdKey(platform::KeyCode::W);
    for (auto _ : state) {
        if (++walked == kWalkFrames) {
            state.PauseTiming();
            input.releaseKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            forward = !forward;
            input.holdKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            walked = 0;
            if (player)
                farthest =
                    std::max(farthest, platform::Vector3::distance(start, player->transform().position()));
            // The log and the record of played clips are for scenarios to read; a long run keeps
            // neither.
            platform::Log::clear();
            if (auto* audio = engine::headlessAudio(world)) audio->forgetPlayed();
            state.ResumeTiming();
        }
        world.frame(kDt);
    }
    state.counters["walked"] = farthest;
    state.counters["objects"] = static_cast<double>(world.objects().size());
    state.counters["physicsSteps"] = static_cast<double>(world.timeState().physicsSteps);
}
// One benchmark a mission, named after its scene: BM_MissionFrame/Level1 to BM_MissionFrame/Level15.
const bool kRegistered = [] {
    for (int i = 1; i <= 15; ++i) {
        const std::string scene = "Level" + std::to_string(i);
        benchmark::RegisterBenchmark(("BM_MissionFrame/" + scene).c_str(), BM_MissionFrame, scene)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
