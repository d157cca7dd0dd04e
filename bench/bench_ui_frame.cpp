// The UI runtime's work in a frame of the mission "Level14" (the heaviest HUD of the missions:
// the mini-map with its tracked targets, the on-screen controls and their keys), with the number
// of heap allocations it makes, counted by the counting allocator (tests/support):
//   BM_UiBeginFrame: the start of a frame (layout of every canvas, presses, the keys held back
//     and tapped for the on-screen controls), over and over on the scene as it stands.
//   BM_UiDrawList: the draw list a renderer reads, after each real frame of the mission (the
//     player walking, the mini-map turning): laid out and built from what moved since the last
//     build. Baseline in the same run, BM_UiDrawListFromNothing: the same list with every
//     element's corners worked out up the hierarchy each frame (what every frame paid before).
// The headless frame builds no draw list: nothing reads it there. The draw list's times are the
// thread's CPU time around the read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "BenchSupport.h"
#include "CountingAllocator.h"
#include "engine/Content.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "engine/ui/UiSystem.h"
#include "platform/core/Log.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWalkFrames = 90;

struct Mission {
    std::unique_ptr<engine::World> world;
    engine::UiSystem* ui = nullptr;
    bool forward = true;
    int walked = 0;

    explicit Mission(const std::string& scene) {
        bench_support::registerAll();
        engine::WorldOptions o;
        o.content = engine::Content::load(std::string(STREETLINE_SOURCE_DIR) + "/content");
        world = std::make_unique<engine::World>(std::move(o));
        if (world->loadSceneNow(scene)) return;
        ui = engine::uiSystem(*world);
        world->scriptedInput()->holdKey(platform::KeyCode::W);
        for (int i = 0; i < 120; ++i) world->frame(kDt);
    }
    // One frame of the mission, the player walking back and forth.
    void frame() {
        if (++walked == kWalkFrames) {
            engine::ScriptedInput& input = *world->scriptedInput();
            input.releaseKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            forward = !forward;
            input.holdKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            walked = 0;
            platform::Log::clear();
        }
        world->frame(kDt);
    }
};

// The time this thread ran (the manual times are CPU time, like the other figures).
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void report(benchmark::State& state, long long allocations, size_t items) {
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["drawn"] = static_cast<double>(items);
}

void BM_UiBeginFrame(benchmark::State& state, const std::string& scene) {
    Mission m(scene);
    if (!m.ui) {
        state.SkipWithError("no scene");
        return;
    }
    for (int i = 0; i < 3; ++i) m.ui->beginFrame(*m.world);  // warm-up: the lists find their room
    counting_allocator::begin();
    for (auto _ : state) m.ui->beginFrame(*m.world);
    const long long allocations = counting_allocator::end();
    report(state, allocations, m.ui->drawList().size());
}

void drawList(benchmark::State& state, const std::string& scene, bool fromNothing) {
    Mission m(scene);
    if (!m.ui) {
        state.SkipWithError("no scene");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m.frame();
        benchmark::DoNotOptimize(m.ui->drawList().data());
    }
    long long allocations = 0;
    for (auto _ : state) {
        m.frame();
        if (fromNothing) m.ui->forgetDrawnPoses();
        counting_allocator::begin();
        const double start = threadSeconds();
        benchmark::DoNotOptimize(m.ui->drawList().data());
        const double end = threadSeconds();
        allocations += counting_allocator::end();
        state.SetIterationTime(end - start);
    }
    report(state, allocations, m.ui->drawList().size());
}

void BM_UiDrawList(benchmark::State& state, const std::string& scene) {
    drawList(state, scene, false);
}
void BM_UiDrawListFromNothing(benchmark::State& state, const std::string& scene) {
    drawList(state, scene, true);
}

const bool kRegistered = [] {
    for (const char* scene : {"Level14", "Level1"}) {
        const std::string s = scene;
        benchmark::RegisterBenchmark(("BM_UiBeginFrame/" + s).c_str(), BM_UiBeginFrame, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_UiDrawList/" + s).c_str(), BM_UiDrawList, s)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("BM_UiDrawListFromNothing/" + s).c_str(), BM_UiDrawListFromNothing, s)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
    }
    return true;
}();

}  // namespace
