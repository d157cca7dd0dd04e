// Loading a 5 000-object scene file: parse, build, wire refs, wake.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Content.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {
// The component the generated scenes carry under the name BenchProp. The names given in reflect
// are the keys used in the scene text, so renaming one means changing the text built in sceneFile
// and the template files too.
struct Prop : Behaviour {
    int32_t value = 0;
    float speed = 0;
    std::string label;
    Ref<GameObject> link;
    std::vector<int32_t> list;
    static void reflect(Reflect<Prop>& r) {
        r.field("value", &Prop::value)
            .field("speed", &Prop::speed)
            .field("label", &Prop::label)
            .field("link", &Prop::link)
            .field("list", &Prop::list);
    }
};

// Writes 2500 parents with one child each, which makes the 5000 objects. Every parent links to
// Obj0, while each child links to itself by path. For i = 400 the parent sits at [400, 0, 800], is
// turned 400 % 360 = 40 degrees, and its child links to Obj400/Child.
std::string sceneFile() {
    const std::string path = "/tmp/streetline-bench-scene.yaml";
    std::ostringstream s;
    s << "scene: Bench\nobjects:\n";
    for (int i = 0; i < 2500; ++i) {
        s << "  - name: Obj" << i << "\n    tag: Human\n    position: [" << i << ", 0, " << i * 2 << "]\n"
          << "    rotation: [0, " << i % 360 << ", 0]\n    components:\n"
          << "      - BenchProp: {value: " << i << ", speed: 1.5, label: \"obj " << i
          << "\", link: Obj0, list: [1, 2, 3]}\n"
          << "    children:\n      - name: Child\n        components:\n"
          << "          - BenchProp: {value: 1, link: Obj" << i << "/Child}\n";
    }
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << s.str();
    return path;
}

void BM_LoadSceneFile5000(benchmark::State& state) {
    Registry::instance().component<Prop>("BenchProp");
    const std::string path = sceneFile();
    engine::World world;
    for (auto _ : state) {
        // From the second iteration on, the world still holds the previous load's objects, so the
        // time then includes leaving them.
        auto err = world.loadSceneFile(path);
        if (err) state.SkipWithError(err->c_str());
    }
    state.counters["objects"] = static_cast<double>(world.objects().size());
}
BENCHMARK(BM_LoadSceneFile5000)->Unit(benchmark::kMillisecond);

// Leaving a scene of `n` objects made in code (each with a behaviour): the scene change alone.
void BM_LeaveScene(benchmark::State& state) {
    Registry::instance().component<Prop>("BenchProp");
    const std::string empty = "/tmp/streetline-bench-empty.yaml";
    std::ofstream(empty) << "scene: Empty\nobjects: []\n";
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Loading the empty scene removes these objects, so each iteration makes n new ones while
        // the clock is paused.
        for (int i = 0; i < n; ++i) GameObject::create("Obj").addComponent<Prop>();
        state.ResumeTiming();
        auto err = world.loadSceneFile(empty);
        if (err) state.SkipWithError(err->c_str());
    }
}
BENCHMARK(BM_LeaveScene)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Every shared template of a chain of `n` (each made from the next) built as `check` builds it, as
// a scene of one copy: each build stops where the chain goes too deep, so the whole is linear in n.
void BM_CheckTemplateChain(benchmark::State& state) {
    Registry::instance().component<Prop>("BenchProp");
    const int n = static_cast<int>(state.range(0));
    const std::string root = "/tmp/streetline-bench-chain-" + std::to_string(n);
    std::filesystem::create_directories(root + "/templates");
    // Each file names the next as its template and the last names none: with n = 1000, t0 builds
    // on t1 and t999 ends the chain. The files must exist before Content::load reads the folder
    // below.
    for (int k = 0; k < n; ++k)
        std::ofstream(root + "/templates/t" + std::to_string(k) + ".yaml")
            << "name: T" << k << "\n"
            << (k + 1 < n ? "template: t" + std::to_string(k + 1) + "\n" : "")
            << "components: [BenchProp: {value: " << k << "}]\n";
    engine::WorldOptions o;
    o.content = engine::Content::load(root);
    engine::World world(std::move(o));
    int refused = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the refusals of one pass over the chain and
        // not their sum.
        refused = 0;
        for (int k = 0; k < n; ++k) {
            const engine::yaml::Document doc =
                engine::yaml::parse("objects:\n  - template: t" + std::to_string(k) + "\n", "check.yaml");
            try {
                // A chain that is too deep makes build throw, which skips the discard and counts
                // as refused. A build that succeeds is discarded at once, so staged copies do not
                // pile up in the world.
                auto staged = engine::SceneLoader::build(world, doc, "check");
                engine::SceneLoader::discard(world, *staged);
            } catch (const engine::yaml::Error&) {
                ++refused;
            }
        }
    }
    state.counters["refused"] = refused;
    // Gives the linear fit requested at registration its n for each of the four chain lengths.
    state.SetComplexityN(n);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_CheckTemplateChain)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
}  // namespace
