// Frames per second of the game in a real window at 1280x720 (run it under an X server:
// `sh tests/desktop/run_xvfb.sh build/release/bench/bench_desktop_frame`; `make bench` does),
// with the draw calls and pieces drawn per frame: the first mission scene, the busiest mission
// (Level14), the race scene when the content has it, and the first mission with a city block of
// 3000 more pieces; each at the graphics quality level of its argument (0 Low, 1 Medium, 2 High,
// the default). Pin it to cores with taskset to read the figures for one or two cores.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "desktop/DesktopApp.h"
#include "engine/Content.h"
#include "engine/MemoryStore.h"
#include "game/Register.h"
#include "kits/Register.h"
#include "platform/Register.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"

namespace {

void registerOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = platform::Registry::instance();
    platform::registerPlatform(r);
    kits::registerKits(r);
    game::registerGame(r);
}

void frames(benchmark::State& state, const char* scene, int extraPieces) {
    const int quality = static_cast<int>(state.range(0));
    if (!desktop::displayAvailable()) {
        state.SkipWithError("no display: run it under tests/desktop/run_xvfb.sh");
        return;
    }
    registerOnce();
    const std::string dir = std::filesystem::temp_directory_path() / "streetline-bench-frame";
    std::filesystem::create_directories(dir);
    // vsync off: the figure is what the machine can draw, not the display's rate.
    std::ofstream(dir + "/settings.yaml") << "window: {width: 1280, height: 720, vsync: false}\n";
    engine::WorldOptions w;
    w.content = engine::Content::load(std::string(STREETLINE_SOURCE_DIR) + "/content");
    if (!w.content->indexOf(scene)) {
        state.SkipWithError((std::string("the content has no scene \"") + scene + "\"").c_str());
        return;
    }
    w.store = std::make_unique<engine::MemoryStore>();
    desktop::DesktopOptions o;
    o.scene = scene;
    o.fixedFrame = 1.0f / 60.0f;
    o.settingsPath = dir + "/settings.yaml";
    o.screenshotDir = dir + "/shots";
    o.saveSettings = false;
    o.sound = false;
    const int sink = platform::Log::addSink([](std::string_view) {});
    {
        desktop::DesktopApp app(std::move(w), o);
        if (const std::string err = app.start(); !err.empty()) {
            state.SkipWithError(err.c_str());
        } else {
            // A block of houses, fences and lamp posts ahead of the camera.
            for (int i = 0; i < extraPieces; ++i) {
                auto& piece = platform::GameObject::create("Piece");
                piece.transform().setPosition(
                    {-30.0f + (i % 60) * 1.0f, 0.5f + (i % 3) * 1.5f, 15.0f + (i / 60) * 1.2f});
                auto& r = piece.addComponent<platform::Renderer>();
                r.shape = i % 7 == 0 ? platform::RenderShape::Cylinder : platform::RenderShape::Box;
                r.size = {0.8f, 1.2f, 0.8f};  // full extents
                r.color = {0.3f + (i % 5) * 0.1f, 0.4f, 0.5f, 1};
            }
            platform::QualitySettings::setQualityLevel(quality);
            for (int i = 0; i < 30; ++i) app.step();
            for (auto _ : state) app.step();
            state.counters["fps"] =
                benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
            state.counters["draw_calls"] = app.drawCalls();
            state.counters["pieces"] = app.piecesDrawn();
        }
    }
    platform::Log::removeSink(sink);
}

void BM_FrameFirstMission(benchmark::State& state) {
    frames(state, "Level1", 0);
}
BENCHMARK(BM_FrameFirstMission)
    ->Arg(2)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_FrameLevel14(benchmark::State& state) {
    frames(state, "Level14", 0);
}
BENCHMARK(BM_FrameLevel14)
    ->Arg(2)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_FrameRace(benchmark::State& state) {
    frames(state, "Game Play 1", 0);
}
BENCHMARK(BM_FrameRace)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FrameCityBlock3000(benchmark::State& state) {
    frames(state, "Level1", 3000);
}
BENCHMARK(BM_FrameCityBlock3000)
    ->Arg(2)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
