// Frame dispatch cost per behaviour (look-ups and the scheduler: bench_find, bench_scheduler).
#include <benchmark/benchmark.h>

#include "engine/World.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {
struct Spinner : Behaviour {
    int ticks = 0;
    void update() override { ++ticks; }
};

void BM_FrameDispatch(benchmark::State& state) {
    Registry::instance().component<Spinner>("BenchSpinner");
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::create("S").addComponent<Spinner>();
    world.frame(1.0f / 60.0f);  // starts everything
    for (auto _ : state) world.frame(1.0f / 60.0f);
    // Seconds per (behaviour x 1e-9) = nanoseconds per behaviour per frame.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
