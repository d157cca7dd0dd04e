// The timed-call queue with 10 000 calls pending: scheduling one call, cancelling one by
// operation, and firing calls that fall due in a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/World.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {

struct Caller : Behaviour {
    int fired = 0;
    void Busy() {}
    void Op() { ++fired; }
};

// 100 components with 100 far-away calls each: 10 000 pending.
struct Pending {
    engine::World world;
    std::vector<Caller*> callers;
    Pending() {
        Registry::instance().component<Caller>("BenchSchedCaller");
        for (int i = 0; i < 100; ++i) {
            auto& c = GameObject::create("C" + std::to_string(i)).addComponent<Caller>();
            for (int j = 0; j < 100; ++j) c.invoke(&Caller::Busy, 1000.0f + static_cast<float>(i * 100 + j));
            callers.push_back(&c);
        }
    }
};

void BM_ScheduleOne(benchmark::State& state) {
    Pending p;
    Caller& c = *p.callers[50];
    size_t k = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        c.invoke(&Caller::Op, 500.0f + static_cast<float>(k % 1000));
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (++k % 4096 == 0) c.cancelInvoke(&Caller::Op);  // keeps the queue near its size, untimed
    }
    state.counters["pending"] = static_cast<double>(p.world.pendingTimedCalls());
}
BENCHMARK(BM_ScheduleOne)->UseManualTime();

void BM_CancelByOperation(benchmark::State& state) {
    Pending p;
    Caller& c = *p.callers[50];
    // Timed by hand around the cancel alone (the clock reads are included, about 20 ns each).
    for (auto _ : state) {
        c.invoke(&Caller::Op, 500.0f);
        const auto t0 = std::chrono::steady_clock::now();
        c.cancelInvoke(&Caller::Op);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (c.isInvoking(&Caller::Op) || !c.isInvoking(&Caller::Busy))
        state.SkipWithError("cancelled the wrong calls");
    state.counters["pending"] = static_cast<double>(p.world.pendingTimedCalls());
}
BENCHMARK(BM_CancelByOperation)->UseManualTime();

// The usual pair: schedule a call and cancel it again.
void BM_ScheduleAndCancel(benchmark::State& state) {
    Pending p;
    Caller& c = *p.callers[50];
    for (auto _ : state) {
        c.invoke(&Caller::Op, 5.0f);
        c.cancelInvoke(&Caller::Op);
    }
    state.counters["pending"] = static_cast<double>(p.world.pendingTimedCalls());
}
BENCHMARK(BM_ScheduleAndCancel);

// Each frame 1 000 calls fall due (spread over the 100 components) and are rescheduled.
void BM_FireDueCalls(benchmark::State& state) {
    Pending p;
    for (Caller* c : p.callers) c->invokeRepeating(&Caller::Op, 0.0f, 0.0001f);
    p.world.frame(1.0f / 60.0f);
    const int before = p.callers[0]->fired;
    for (auto _ : state) p.world.frame(0.001f);
    const double perFrame =
        static_cast<double>(p.callers[0]->fired - before) * 100.0 / static_cast<double>(state.iterations());
    state.counters["calls_per_frame"] = perFrame;
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * perFrame / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FireDueCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
