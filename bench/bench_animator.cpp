// The animation step's cost per animator: 1000 walkers (root motion, crossfades between idle, walk
// and run) and 1000 panels (CanvasGroup fades opening and closing), parameters flipped as game
// code would. Only the animation step is timed.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "engine/anim/AnimatorSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Rig {
    std::unique_ptr<engine::World> world;
    engine::AnimatorSystem* system = nullptr;
    std::vector<Animator*> animators;
};

Rig makeRig(int n, const char* controller, bool withGroup) {
    bench_support::registerAll();  // the content lists the game's asset types too
    Rig r;
    engine::WorldOptions o;
    o.content = engine::Content::load(STREETLINE_SOURCE_DIR "/content");  // the person model too
    r.world = std::make_unique<engine::World>(std::move(o));
    r.system = dynamic_cast<engine::AnimatorSystem*>(findService<AnimationService>());
    for (int i = 0; i < n; ++i) {
        GameObject& g = GameObject::create("A" + std::to_string(i));
        if (withGroup) g.addComponent<CanvasGroup>();
        auto& a = g.addComponent<Animator>();
        a.setController(controller);
        r.animators.push_back(&a);
    }
    r.world->frame(kFrame);
    return r;
}

void report(benchmark::State& state, int n) {
    state.counters["ns_per_animator"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n / 1e9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnimateWalkers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Rig r = makeRig(n, "person", false);
    const int walk = r.animators[0]->parameterId("Walk"), run = r.animators[0]->parameterId("Run");
    uint64_t step = 0;
    for (auto _ : state) {
        // Every 60 steps a tenth of the walkers change gait: idle -> walk -> run -> idle.
        if (++step % 60 == 0) {
            for (int i = static_cast<int>(step / 60 % 10); i < n; i += 10) {
                Animator& a = *r.animators[static_cast<size_t>(i)];
                const bool w = a.getBool(walk), ru = a.getBool(run);
                a.setBool(walk, !w && !ru);
                a.setBool(run, w);
            }
        }
        r.system->animate(*r.world, kFrame);
    }
    report(state, n);
}
BENCHMARK(BM_AnimateWalkers)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AnimatePanels(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Rig r = makeRig(n, "panel", true);
    const int isOpen = r.animators[0]->parameterId("isOpen");
    uint64_t step = 0;
    for (auto _ : state) {
        // Every 30 steps a tenth of the panels flip, so some are always fading.
        if (++step % 30 == 0)
            for (int i = static_cast<int>(step / 30 % 10); i < n; i += 10) {
                Animator& a = *r.animators[static_cast<size_t>(i)];
                a.setBool(isOpen, !a.getBool(isOpen));
            }
        r.system->animate(*r.world, kFrame);
    }
    report(state, n);
}
BENCHMARK(BM_AnimatePanels)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
