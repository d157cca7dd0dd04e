// Frame dispatch cost per behaviour, and look-up cost against the number of objects.
#include <benchmark/benchmark.h>

#include "engine/World.h"
#include "platform/core/Registry.h"
#include "platform/core/Log.h"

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
    state.counters["ns_per_behaviour"] = benchmark::Counter(static_cast<double>(state.iterations()) * n / 1e9,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FindWithTag(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::create("Obj" + std::to_string(i)).setTag(i % 2 ? "Human" : "Untagged");
    GameObject::create("ThePlayer").setTag("Player");
    for (auto _ : state) benchmark::DoNotOptimize(findWithTag("Player"));
}
BENCHMARK(BM_FindWithTag)->Arg(1000)->Arg(100000);

void BM_FindByName(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::create("Obj" + std::to_string(i));
    GameObject::create("ThePlayer");
    for (auto _ : state) benchmark::DoNotOptimize(find("ThePlayer"));
}
BENCHMARK(BM_FindByName)->Arg(1000)->Arg(100000);

struct Caller : Behaviour {
    void Op() {}
    void Other() {}
};

// 10 000 timed calls pending; schedule one more and cancel it by operation.
void BM_SchedulerScheduleAndCancel(benchmark::State& state) {
    Registry::instance().component<Caller>("BenchCaller");
    engine::World world;
    auto& c = GameObject::create("C").addComponent<Caller>();
    for (int i = 0; i < 10000; ++i) c.invoke(&Caller::Other, 100.0f + static_cast<float>(i));
    for (auto _ : state) {
        c.invoke(&Caller::Op, 5.0f);
        c.cancelInvoke(&Caller::Op);
    }
    state.counters["pending"] = static_cast<double>(world.pendingTimedCalls());
}
BENCHMARK(BM_SchedulerScheduleAndCancel);
}  // namespace
