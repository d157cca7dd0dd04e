// Resident memory over an hour of play headless (216,000 frames of 1/60 s), as `streetline play`
// runs it: the log going to a rotated log file and nowhere else, the save on a SQLite file. One
// level race (its controller logs a line every frame) with the gas held, and two missions left
// running. Printed per run: the resident memory after the first tenth of the hour, the growth from
// there to the end (the goal: under 1 MB), and the lines the log file got. The baseline in the same
// run is the same hour with the log's capture buffer read throughout, as every session kept it
// before.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "../tests/support/TempDir.h"
#include "BenchSupport.h"
#include "engine/Content.h"
#include "engine/ScriptedInput.h"
#include "engine/SqliteStore.h"
#include "engine/World.h"
#include "platform/core/Log.h"
#include "platform/core/LogFile.h"
#include "platform/store/Prefs.h"

namespace {

constexpr int kHour = 60 * 60 * 60;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Hour {
    long firstTenthKb = 0;
    long growthKb = 0;
    long lines = 0;
};

Hour playAnHour(const std::string& scene, bool race, bool captured) {
    testing_support::TempDir dir;
    std::optional<platform::Log::Capture> capture;
    if (captured) capture.emplace();
    Hour h;
    platform::LogFile file(dir.file("streetline.log"));
    const int sink = platform::Log::addSink([&](std::string_view line) {
        file.write(line);
        ++h.lines;
    });
    {
        engine::WorldOptions o;
        o.content = engine::Content::load(std::string(STREETLINE_SOURCE_DIR) + "/content");
        o.store = engine::SqliteStore::open(dir.file("progress.sqlite"));
        engine::World world(std::move(o));
        if (race) {
            platform::Prefs::setInt("level", 1);
            platform::Prefs::setInt("RaceController", 1);
        }
        if (auto err = world.loadSceneNow(scene)) throw std::runtime_error(*err);
        if (race) world.scriptedInput()->holdKey(platform::KeyCode::W);
        constexpr float dt = 1.0f / 60.0f;
        for (int f = 1; f <= kHour; ++f) {
            world.frame(dt);
            if (f == kHour / 10) h.firstTenthKb = residentKb();
        }
        h.growthKb = residentKb() - h.firstTenthKb;
    }
    platform::Log::removeSink(sink);
    return h;
}

void BM_PlayAnHour(benchmark::State& state, const char* scene, bool race) {
    bench_support::registerAll();
    Hour now, before;
    for (auto _ : state) {
        now = playAnHour(scene, race, /*captured=*/false);
        before = playAnHour(scene, race, /*captured=*/true);
    }
    state.counters["rss_first_tenth_MB"] = static_cast<double>(now.firstTenthKb) / 1024.0;
    state.counters["rss_growth_MB"] = static_cast<double>(now.growthKb) / 1024.0;
    state.counters["log_lines"] = static_cast<double>(now.lines);
    state.counters["before_rss_first_tenth_MB"] = static_cast<double>(before.firstTenthKb) / 1024.0;
    state.counters["before_rss_growth_MB"] = static_cast<double>(before.growthKb) / 1024.0;
}
BENCHMARK_CAPTURE(BM_PlayAnHour, race, "Game Play 1", true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PlayAnHour, mission_1, "Level1", false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_PlayAnHour, mission_14, "Level14", false)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
