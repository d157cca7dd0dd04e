// Look-ups against the number of objects in the scene: by tag (first and all), by name, by path
// and by component type. None of them may grow with the number of objects.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/World.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {

struct Marker : Component {};

// `n` objects, half tagged "Human", every tenth with a child; one "Player" with a child path
// Player/Body/Head and a Marker component, made last.
struct Crowd {
    engine::World world;
    explicit Crowd(int n) {
        Registry::instance().component<Marker>("BenchFindMarker");
        for (int i = 0; i < n; ++i) {
            GameObject& o = GameObject::create("Obj" + std::to_string(i));
            o.setTag(i % 2 ? "Human" : "Untagged");
            if (i % 10 == 0) GameObject::create("Child").transform().setParent(&o.transform());
        }
        GameObject& p = GameObject::create("Player");
        p.setTag("Player");
        GameObject& body = GameObject::create("Body");
        body.transform().setParent(&p.transform());
        GameObject::create("Head").transform().setParent(&body.transform());
        p.addComponent<Marker>();
    }
};

void BM_FindWithTagFirst(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(findWithTag("Player"));
}
BENCHMARK(BM_FindWithTagFirst)->Arg(1000)->Arg(100000);

void BM_FindAllWithTagOne(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(findAllWithTag("Player"));
}
BENCHMARK(BM_FindAllWithTagOne)->Arg(1000)->Arg(100000);

void BM_FindName(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(find("Player"));
}
BENCHMARK(BM_FindName)->Arg(1000)->Arg(100000);

void BM_FindPath(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    if (!find("Player/Body/Head")) state.SkipWithError("path not found");
    for (auto _ : state) benchmark::DoNotOptimize(find("Player/Body/Head"));
}
BENCHMARK(BM_FindPath)->Arg(1000)->Arg(100000);

void BM_FindObjectOfType(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    if (!findObjectOfType<Marker>()) state.SkipWithError("component not found");
    for (auto _ : state) benchmark::DoNotOptimize(findObjectOfType<Marker>());
}
BENCHMARK(BM_FindObjectOfType)->Arg(1000)->Arg(100000);

}  // namespace

namespace {
struct Mover : Behaviour {
    int n = 0;
    void update() override { ++n; }
};
// Destroying a tenth of `n` tagged objects with a behaviour in one frame (a wave of bullets
// going), among the rest; the frame with the destroys, measured alone.
void BM_DestroyTenthInOneFrame(benchmark::State& state) {
    Registry::instance().component<Mover>("BenchFindMover");
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    std::vector<GameObject*> made;
    for (int i = 0; i < n; ++i) {
        GameObject& o = GameObject::create("Bullet");
        o.setTag("Shot");
        o.addComponent<Mover>();
        made.push_back(&o);
    }
    world.frame(1.0f / 60.0f);
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (next + n / 10 > made.size()) {
            for (size_t i = 0; i < made.size(); ++i) destroy(*made[i]);
            world.frame(1.0f / 60.0f);
            made.clear();
            for (int i = 0; i < n; ++i) {
                GameObject& o = GameObject::create("Bullet");
                o.setTag("Shot");
                o.addComponent<Mover>();
                made.push_back(&o);
            }
            world.frame(1.0f / 60.0f);
            next = 0;
        }
        for (int i = 0; i < n / 10; ++i) destroy(*made[next++]);
        state.ResumeTiming();
        world.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_DestroyTenthInOneFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}  // namespace
