// Heap allocations in a steady frame: every mission scene ("Level1" to "Level15") with the player
// walking back and forth on the movement keys, and the race ("Game Play 1") driven on the gas key,
// each after a warm-up that leaves the scene's start behind it. The whole program runs on a
// counting allocator (every malloc and new); each benchmark reports the frame time and
// allocs_per_frame, the allocations counted over its timed frames divided by their number. The
// goal is 0.
//
// STREETLINE_ALLOC_STACKS=1 also prints, after each benchmark, the call stacks that allocated.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "CountingAllocator.h"
#include "engine/Content.h"
#include "engine/HeadlessServices.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "engine/audio/HeadlessAudio.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWalkFrames = 90;  // each way: 1.5 s forward, 1.5 s back

std::unique_ptr<engine::World> makeWorld() {
    bench_support::registerAll();
    engine::WorldOptions o;
    o.content = engine::Content::load(std::string(STREETLINE_SOURCE_DIR) + "/content");
    return std::make_unique<engine::World>(std::move(o));
}

void report(benchmark::State& state, long long allocations, long long frames) {
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations);
    counting_allocator::printStacks(stderr);
}

void BM_MissionFrameAllocs(benchmark::State& state, const std::string& scene) {
    auto world = makeWorld();
    if (auto err = world->loadSceneNow(scene)) {
        state.SkipWithError(err->c_str());
        return;
    }
    engine::ScriptedInput& input = *world->scriptedInput();
    input.holdKey(platform::KeyCode::W);
    // A full walk there and back before counting: every list the walk fills has grown.
    for (int i = 0; i < 120 + 2 * kWalkFrames; ++i) {
        if (i >= 120 && i % kWalkFrames == 0) {
            const bool forward = (i / kWalkFrames) % 2 == 0;
            input.releaseKey(forward ? platform::KeyCode::S : platform::KeyCode::W);
            input.holdKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
        }
        world->frame(kDt);
    }
    platform::Log::clear();
    bool forward = true;
    int walked = 0;
    long long frames = 0;
    long long allocations = 0;
    for (auto _ : state) {
        if (++walked == kWalkFrames) {
            // Turning round is the scripted player's doing, not the frame's: not counted.
            state.PauseTiming();
            input.releaseKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            forward = !forward;
            input.holdKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            walked = 0;
            platform::Log::clear();
            if (auto* audio = engine::headlessAudio(*world)) audio->forgetPlayed();
            state.ResumeTiming();
        }
        counting_allocator::begin();
        world->frame(kDt);
        allocations += counting_allocator::end();
        ++frames;
    }
    report(state, allocations, frames);
}

void BM_RaceFrameAllocs(benchmark::State& state) {
    auto world = makeWorld();
    platform::Prefs::setInt("Track", 2);
    platform::Prefs::setInt("mode", 2);
    platform::Prefs::setInt("RaceController", 2);
    if (auto err = world->loadSceneNow("Game Play 1")) {
        state.SkipWithError(err->c_str());
        return;
    }
    // Past the countdown: the rivals are released and on their way; the player drives.
    for (int i = 0; i < 300; ++i) world->frame(kDt);
    world->scriptedInput()->holdKey(platform::KeyCode::W);
    for (int i = 0; i < 60; ++i) world->frame(kDt);
    platform::Log::clear();
    long long frames = 0;
    long long allocations = 0;
    for (auto _ : state) {
        counting_allocator::begin();
        world->frame(kDt);
        allocations += counting_allocator::end();
        ++frames;
    }
    report(state, allocations, frames);
}

const bool kRegistered = [] {
    for (int i = 1; i <= 15; ++i) {
        const std::string scene = "Level" + std::to_string(i);
        benchmark::RegisterBenchmark(("BM_MissionFrameAllocs/" + scene).c_str(), BM_MissionFrameAllocs, scene)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_RaceFrameAllocs", BM_RaceFrameAllocs)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
