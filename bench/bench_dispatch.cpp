// Frame dispatch cost per behaviour (look-ups and the scheduler: bench_find, bench_scheduler),
// beside its baselines from the same run:
//   BM_FrameDispatch       a frame of the world with n behaviours that count their update calls
//                          (the frame's fixed steps, timers and upkeep included, all of it small);
//   BM_DispatchUpdate      only the update pass over them, as the frame runs it;
//   BM_BareVirtualLoop     a plain virtual call over the very same behaviours, in the same order,
//                          with nothing around it: what the objects' scattering in memory costs;
//   BM_ContiguousLoop      the same call over objects side by side in one array.
// The counter ns_per_behaviour is the time per behaviour per pass. The update pass calls each
// stretch of behaviours of one type (in joining order) through that type's own loop, which names
// the type's function and so needs no virtual call; a long stretch goes in pieces of 128 so that
// the look for its end and the calls meet the same cache lines. Also tried: prefetching the
// behaviour 16 entries ahead, which gained nothing here (a type's pool lays its objects side by
// side, and the hardware prefetcher follows them already).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/World.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {
struct Spinner : Behaviour {
    int ticks = 0;
    void update() override { ++ticks; }
};

void perBehaviour(benchmark::State& state, int n) {
    // Seconds per (behaviour x 1e-9) = nanoseconds per behaviour per pass.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// n spinners made as game code makes them: one object each, with its transform, in creation order.
std::vector<Spinner*> makeSpinners(int n) {
    Registry::instance().component<Spinner>("BenchSpinner");
    std::vector<Spinner*> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(&GameObject::create("S").addComponent<Spinner>());
    return out;
}

int checkTicks(benchmark::State& state, const std::vector<Spinner*>& spinners, int expected) {
    for (Spinner* s : spinners)
        if (s->ticks != expected) {
            state.SkipWithError("a behaviour missed an update");
            return 1;
        }
    return 0;
}

void BM_FrameDispatch(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    auto spinners = makeSpinners(n);
    world.frame(1.0f / 60.0f);  // starts everything
    int frames = 1;
    for (auto _ : state) {
        world.frame(1.0f / 60.0f);
        ++frames;
    }
    perBehaviour(state, n);
    checkTicks(state, spinners, frames);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The update pass alone: a frame with a time step of 0 runs no physics step and no timer, so what
// is left beyond update is the input snapshot and the empty passes (measured at n = 0 here).
void BM_DispatchUpdate(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    auto spinners = makeSpinners(n);
    world.frame(0.0f);
    int frames = 1;
    for (auto _ : state) {
        world.frame(0.0f);
        ++frames;
    }
    perBehaviour(state, n ? n : 1);
    checkTicks(state, spinners, frames);
}
BENCHMARK(BM_DispatchUpdate)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_BareVirtualLoop(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    auto spinners = makeSpinners(n);
    std::vector<Behaviour*> list(spinners.begin(), spinners.end());
    for (auto _ : state) {
        for (Behaviour* b : list) b->update();
        benchmark::ClobberMemory();
    }
    perBehaviour(state, n);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ContiguousLoop(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    Registry::instance().component<Spinner>("BenchSpinner");
    std::vector<Spinner> side(static_cast<size_t>(n));
    std::vector<Behaviour*> list;
    for (Spinner& s : side) list.push_back(&s);
    for (auto _ : state) {
        for (Behaviour* b : list) b->update();
        benchmark::ClobberMemory();
    }
    perBehaviour(state, n);
}
BENCHMARK(BM_ContiguousLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
