// Loading a 5 000-object scene file: parse, build, wire refs, wake.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/World.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {
// The fields span a number of each kind, text, a reference and a list, so one component sends the
// loader through five kinds of field conversion.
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

// Each of the 2500 passes writes a root and one child, which makes the 5000 objects. Each root
// links to Obj0, while each child links to itself by path, such as Obj7/Child, so both plain names
// and paths get resolved.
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
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before anyone opens the path.
    std::ofstream(path) << s.str();
    return path;
}

void BM_LoadSceneFile5000(benchmark::State& state) {
    // The scene text names the component only as BenchProp, so the type is registered under that
    // name before the load.
    Registry::instance().component<Prop>("BenchProp");
    const std::string path = sceneFile();
    engine::World world;
    for (auto _ : state) {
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
        // Building the objects is kept off the clock. It is repeated in each pass because the load
        // below leaves the scene they belong to.
        state.PauseTiming();
        for (int i = 0; i < n; ++i) GameObject::create("Obj").addComponent<Prop>();
        state.ResumeTiming();
        auto err = world.loadSceneFile(empty);
        if (err) state.SkipWithError(err->c_str());
    }
}
// The tenfold step in object count shows whether the cost per object stays level.
BENCHMARK(BM_LeaveScene)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
}  // namespace
