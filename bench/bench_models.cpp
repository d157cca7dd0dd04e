// The game's models in a mission: reading every model the busiest mission scene (Level14) draws
// from its file, as a run does the first time the scene names them (goal: under 50 ms), and the
// resident memory of that mission once loaded and played for a few seconds (goal: under 150 MB).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "BenchSupport.h"
#include "engine/Content.h"
#include "engine/World.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Model.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {

constexpr const char* kMission = "Level14";

// The source tree's content, or $STREETLINE_CONTENT (another version of it, to compare).
std::string contentRoot() {
    const char* env = std::getenv("STREETLINE_CONTENT");
    return env && *env ? env : STREETLINE_SOURCE_DIR "/content";
}

// The models the mission's objects draw once it is loaded and has run a second.
std::set<std::string> missionModels() {
    bench_support::registerAll();
    engine::WorldOptions o;
    o.content = engine::Content::load(contentRoot());
    engine::World world(std::move(o));
    if (world.loadSceneNow(kMission)) return {};
    for (int i = 0; i < 60; ++i) world.frame(1.0f / 60.0f);
    std::set<std::string> names;
    for (GameObject* g : world.objects())
        for (const Renderer* r : g->getComponents<Renderer>())
            if (r->model) names.insert(r->model->name());
    return names;
}

double residentMegabytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_LoadMissionModels(benchmark::State& state) {
    const std::set<std::string> names = missionModels();
    if (names.empty()) {
        state.SkipWithError("the mission draws no models");
        return;
    }
    const TypeInfo& type = *Registry::instance().find("Model");
    size_t bytes = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto content = engine::Content::load(contentRoot());
        state.ResumeTiming();
        for (const std::string& n : names) benchmark::DoNotOptimize(content->findAsset(n, type));
        state.PauseTiming();
        bytes = triangles = 0;
        for (const std::string& n : names) {
            const auto& m = *static_cast<const Model*>(content->findAsset(n, type));
            for (const auto& mesh : m.meshes)
                for (const auto& p : mesh.primitives) {
                    bytes += p.vertices.size() * sizeof(ModelVertex) + p.indices.size() * 4;
                    triangles += p.indices.size() / 3;
                }
            for (const auto& img : m.images) bytes += img.rgba.size();
        }
        content.reset();
        state.ResumeTiming();
    }
    state.counters["models"] = static_cast<double>(names.size());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["model_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadMissionModels)->Unit(benchmark::kMillisecond);

// The whole mission resident: its content, models, world and physics after five seconds of play.
void BM_MissionResidentMemory(benchmark::State& state) {
    bench_support::registerAll();
    double peak = 0;
    for (auto _ : state) {
        engine::WorldOptions o;
        o.content = engine::Content::load(contentRoot());
        engine::World world(std::move(o));
        if (auto err = world.loadSceneNow(kMission)) {
            state.SkipWithError(err->c_str());
            return;
        }
        for (int i = 0; i < 300; ++i) world.frame(1.0f / 60.0f);
        peak = std::max(peak, residentMegabytes());
        Log::clear();
    }
    state.counters["resident_MB"] = peak;
}
BENCHMARK(BM_MissionResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
