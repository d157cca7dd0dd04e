// What recording a session costs. A mission ("Level3", "Level9") and the race ("Game Play 1") play
// while the player walks or drives on the keys and taps the screen now and then:
//
// - BM_RecordedFrame/SCENE: one frame with the recorder on (the input written, a digest of the
//   world every second); BM_PlainFrame/SCENE the same frame without it. The difference is the
//   recording's cost: under 1% of a 60 Hz frame (167 us).
// - BM_Digest/SCENE: one digest of the world (taken once a second).
// - BM_TenMinutes/SCENE: ten minutes (36000 frames) recorded; `bytes` is the replay's input file
//   (the goal is under 2 MB).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "engine/Content.h"
#include "engine/HeadlessServices.h"
#include "engine/Replay.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "engine/audio/HeadlessAudio.h"
#include "platform/core/Log.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Session {
    std::unique_ptr<engine::World> world;
    engine::ScriptedInput* input = nullptr;
    engine::ReplayRecorder* recorder = nullptr;
    int frame = 0;
    bool forward = true;

    Session(const std::string& scene, bool record) {
        bench_support::registerAll();
        const std::string root = std::string(STREETLINE_SOURCE_DIR) + "/content";
        engine::WorldOptions o;
        o.content = engine::Content::load(root);
        auto scripted = std::make_unique<engine::ScriptedInput>();
        input = scripted.get();
        std::unique_ptr<engine::ReplayRecorder> rec;
        if (record) {
            rec = std::make_unique<engine::ReplayRecorder>(engine::ReplayRecorder::Options{1, root, 1.0});
            o.input = rec->tap(std::move(scripted));
        } else {
            o.input = std::move(scripted);
        }
        o.scriptedInput = input;
        world = std::make_unique<engine::World>(std::move(o));
        if (rec) recorder = &world->install(std::move(rec));
        if (auto err = world->loadSceneNow(scene)) throw std::runtime_error(*err);
        if (recorder) recorder->start();
        input->holdKey(platform::KeyCode::W);
    }

    // A frame of play: the movement key swapped every 1.5 s, a tap every 2 s, the mouse moved.
    void play() {
        if (++frame % 90 == 0) {
            input->releaseKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            forward = !forward;
            input->holdKey(forward ? platform::KeyCode::W : platform::KeyCode::S);
            platform::Log::clear();
            if (auto* audio = engine::headlessAudio(*world)) audio->forgetPlayed();
        }
        if (frame % 120 == 7) input->tap({640, 100});
        input->setPointer({static_cast<float>(frame % 1280), 360});
        world->frame(kDt);
    }
};

void frames(benchmark::State& state, const std::string& scene, bool record) {
    Session s(scene, record);
    for (int i = 0; i < 120; ++i) s.play();
    for (auto _ : state) s.play();
    state.counters["objects"] = static_cast<double>(s.world->objects().size());
}

void BM_RecordedFrame(benchmark::State& state, const std::string& scene) {
    frames(state, scene, true);
}
void BM_PlainFrame(benchmark::State& state, const std::string& scene) {
    frames(state, scene, false);
}

void BM_Digest(benchmark::State& state, const std::string& scene) {
    Session s(scene, false);
    for (int i = 0; i < 120; ++i) s.play();
    size_t slots = 0;
    for (auto _ : state) {
        const engine::WorldDigest d = engine::digestWorld(*s.world);
        slots = d.slots.size();
        benchmark::DoNotOptimize(d.total);
    }
    state.counters["slots"] = static_cast<double>(slots);
}

void BM_TenMinutes(benchmark::State& state, const std::string& scene) {
    for (auto _ : state) {
        Session s(scene, true);
        for (int i = 0; i < 36000; ++i) s.play();
        state.counters["bytes"] = static_cast<double>(s.recorder->bytes());
        state.counters["frames"] = static_cast<double>(s.recorder->frames());
    }
}

const bool kRegistered = [] {
    for (const char* scene : {"Level3", "Level9", "Game Play 1"}) {
        const std::string name = scene;
        benchmark::RegisterBenchmark(("BM_RecordedFrame/" + name).c_str(), BM_RecordedFrame, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_PlainFrame/" + name).c_str(), BM_PlainFrame, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_Digest/" + name).c_str(), BM_Digest, name)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_TenMinutes/" + name).c_str(), BM_TenMinutes, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
