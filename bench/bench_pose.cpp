// The poses the window draws of a crowd: for each of 100 people on the generated person model,
// walking and running with cross-fades, the pose their animator shows (animatedPose), its node
// matrices and the skin's joint matrices, as a frame of skinned drawing needs them. The animation
// step runs between frames and is not timed.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchSupport.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Pose.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Model.h"

using namespace platform;

namespace {

void BM_CrowdPoses(benchmark::State& state) {
    bench_support::registerAll();
    const int people = static_cast<int>(state.range(0));
    engine::WorldOptions o;
    o.content = engine::Content::load(STREETLINE_SOURCE_DIR "/content");
    auto* model = static_cast<const Model*>(o.content->findAsset(
        "person_passer_a", [](Object* x) { return dynamic_cast<Model*>(x) != nullptr; }));
    engine::World world(std::move(o));
    std::vector<Animator*> animators;
    for (int i = 0; i < people; ++i) {
        GameObject& g = GameObject::create("Person" + std::to_string(i));
        auto& a = g.addComponent<Animator>();
        a.applyRootMotion = false;
        a.setController("person");
        animators.push_back(&a);
    }
    std::vector<NodePose> pose;
    std::vector<ModelMatrix> nodes, joints;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every person changes gait now and then, so cross-fades are always under way somewhere.
        for (int i = 0; i < people; ++i)
            if ((frame + i) % 90 == 0) {
                animators[static_cast<size_t>(i)]->setBool("Walk", (frame / 90 + i) % 3 != 0);
                animators[static_cast<size_t>(i)]->setBool("Run", (frame / 90 + i) % 3 == 2);
            }
        world.frame(1.0f / 60.0f);
        ++frame;
        state.ResumeTiming();
        for (Animator* a : animators) {
            animatedPose(*a, *model, pose);
            nodeMatrices(*model, pose, nodes);
            jointMatrices(*model, 0, nodes, joints);
            benchmark::DoNotOptimize(joints.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * people);
    Log::clear();
}
BENCHMARK(BM_CrowdPoses)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
