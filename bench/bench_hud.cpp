// The HUD's per-frame work: one mini-map update (player icon, turn and scroll, and 50 tracked
// targets placed and pinned), and one dashboard frame (speed, gear, needle and power-shift bar of
// the driven car, the control groups swapped), and the rank label polling its key.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "engine/World.h"
#include "engine/yaml/Yaml.h"
#include "game/hud/GameUI.h"
#include "game/hud/MiniMapNox.h"
#include "game/hud/SetRankText.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "platform/core/Registry.h"
#include "platform/store/KeyValueStore.h"

using namespace platform;

namespace {

// Sets how many objects, target entries and icons the scene text gets, and the reported counter.
// The 50 in the benchmark's name is written by hand, so change both together.
constexpr int kTargets = 50;

// Builds three YAML fragments in one pass, then splices them between raw strings. Target i ties
// object T<i> to icon I<i> by name and path, so the three spellings must agree.
std::string miniMapScene() {
    std::string targets, objects, icons;
    for (int i = 0; i < kTargets; ++i) {
        const std::string n = std::to_string(i);
        // Half of them near the player, half far enough to be pinned.
        const float d = i % 2 ? 20.0f + i : 150.0f + 3.0f * i;
        // The x factor cycles through -1.5, -0.5, 0.5, 1.5 and the z factor through -1, 0, 1,
        // which spreads the targets around the origin. For i = 2, d is 156, giving x = 78 and z =
        // 156.
        objects += "  - {name: T" + n + ", position: [" + std::to_string(d * ((i % 4) - 1.5f)) + ", 0, " +
                   std::to_string(d * ((i % 3) - 1.0f)) + "], rotation: [0, " + std::to_string(7 * i) +
                   ", 0]}\n";
        // The leading spaces are YAML structure: they nest this entry under the map's targets key,
        // as those of the icon line nest it under View's children.
        targets += "                    - {transform: T" + n + ", icon: Canvas/Mini/View/I" + n + "}\n";
        icons += "              - {name: I" + n +
                 ", components: [RectTransform: {sizeDelta: [16, 16]}, Image: {}]}\n";
    }
    return R"(
scene: Bench
objects:
  - {name: Player, position: [12, 0, -7], rotation: [0, 33, 0]}
  - {name: Cam, tag: MainCamera, rotation: [20, 140, 0], components: [Camera: {}]}
)" + objects +
           R"(
  - name: Canvas
    components: [Canvas]
    children:
      - name: Mini
        components: [RectTransform: {sizeDelta: [240, 240]}, Image: {}, Mask: {}]
        children:
          - name: Map
            components:
              - RectTransform: {sizeDelta: [2000, 2000]}
              - Image: {}
              - MiniMapNox:
                  playerIcon: Canvas/Mini/Map/P
                  dummyIcon: Canvas/Mini/Map/D
                  player: Player
                  mainCamera: Cam
                  viewArea: Canvas/Mini/View
                  maskRect: Canvas/Mini
                  terrainScale: [400, 400]
                  cirularView: true
                  targets:
)" + targets +
           R"(
            children:
              - {name: P, components: [RectTransform: {}, Image: {}]}
              - {name: D, components: [RectTransform: {}, Image: {}]}
          - name: View
            components: [RectTransform: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [120, 120], sizeDelta: [240, 240]}, Mask: {}]
            children:
)" + icons;
}

// GameUI refers to its panels and widgets by path, so renaming a node under Canvas means changing
// the matching path too.
const char* kDashboardScene = R"(
scene: Bench
objects:
  - name: Kit
    components: [VehicleKitManager: {vehicleCamera: Chase}]
  - name: Chase
    components: [VehicleCamera: {}, Camera: {}]
  - name: Car
    components: [VehicleController: {enabled: false, automaticGear: true}]
  - name: UI
    components:
      - GameUI:
          panels: {tachometer: Canvas/Dash, vehicleControl: Canvas/Drive, playerControl: Canvas/Walk}
          vehicleUI: {tachometerNeedle: Canvas/Dash/Needle, barShiftGUI: Canvas/Dash/Bar, speedText: Canvas/Dash/Speed, gearText: Canvas/Dash/Gear}
  - name: Canvas
    components: [Canvas]
    children:
      - {name: Walk, components: [RectTransform: {}, CanvasGroup: {}]}
      - {name: Drive, components: [RectTransform: {}, CanvasGroup: {}]}
      - name: Dash
        components: [RectTransform: {}]
        children:
          - {name: Needle, components: [RectTransform: {}, Image: {}]}
          - {name: Bar, components: [RectTransform: {}, Image: {}]}
          - {name: Speed, components: [RectTransform: {}, Text: {}]}
          - {name: Gear, components: [RectTransform: {}, Text: {}]}
)";

const char* kRankScene = R"(
scene: Bench
objects:
  - name: Canvas
    components: [Canvas]
    children:
      - {name: Rank, components: [RectTransform: {}, Text: {text: "Rookie"}, SetRankText]}
)";

// Moves the player before each update, so the map never sees the same position twice running.
// Calling update() directly keeps the rest of a world frame out of the timing.
void BM_MiniMapUpdate50Targets(benchmark::State& state) {
    bench_support::registerAll();
    engine::World world;
    // A returned value is the error text. Leaving here also keeps the unchecked lookups below from
    // running on a scene that failed to load.
    if (auto err = world.loadSceneDocument(engine::yaml::parse(miniMapScene(), "bench.yaml"))) {
        state.SkipWithError(err->c_str());
        return;
    }
    // Runs one frame untimed, so first-frame work stays out of the measurement.
    world.frame(1.0f / 60.0f);
    auto* map = findObjectOfType<game::MiniMapNox>();
    GameObject* player = find("Player");
    float x = 0;
    for (auto _ : state) {
        // x climbs by 0.7 until it passes 100, then jumps back to -100, while z follows at minus
        // half of x: x = 70 gives z = -35.
        x = x > 100 ? -100 : x + 0.7f;
        player->transform().setPosition({x, 0, -x * 0.5f});
        map->update();
    }
    state.counters["targets"] = kTargets;
}
BENCHMARK(BM_MiniMapUpdate50Targets)->Unit(benchmark::kMicrosecond);

void BM_DashboardFrame(benchmark::State& state) {
    bench_support::registerAll();
    engine::World world;
    if (auto err = world.loadSceneDocument(engine::yaml::parse(kDashboardScene, "bench.yaml"))) {
        state.SkipWithError(err->c_str());
        return;
    }
    world.frame(1.0f / 60.0f);
    // The manager comes from the scene, so this call has to follow the load.
    kits::VehicleKitManager::instance()->beginDriving(*find("Car"));
    auto* ui = findObjectOfType<game::GameUI>();
    auto* car = findObjectOfType<kits::VehicleController>();
    float rpm = 800;
    for (auto _ : state) {
        // Sweeps from 800 in steps of 13 and restarts after passing 7000, at 7001. Speed follows
        // from about 16 to 140.
        rpm = rpm > 7000 ? 800 : rpm + 13.0f;
        car->motorRpm = rpm;
        car->speed = rpm / 50.0f;
        // Integer division changes gear every 1500 rpm: 1489 gives gear 1, 1502 gives 2 and 7001
        // gives 5.
        car->currentGear = 1 + static_cast<int>(rpm) / 1500;
        ui->update();
    }
}
BENCHMARK(BM_DashboardFrame)->Unit(benchmark::kNanosecond);

// The rank label's frame with "Rank" at the longest string a store keeps: the label polls the key
// every frame, so its cost must not grow with a copy of the value.
void BM_RankLabelFrameLongestRank(benchmark::State& state) {
    bench_support::registerAll();
    engine::World world;
    if (auto err = world.loadSceneDocument(engine::yaml::parse(kRankScene, "bench.yaml"))) {
        state.SkipWithError(err->c_str());
        return;
    }
    // Stored before the untimed frame, so the label's first sight of the long value is not
    // measured.
    world.store().setString("Rank", std::string(platform::kMaxStringBytes, 'r'));
    world.frame(1.0f / 60.0f);
    auto* label = findObjectOfType<game::SetRankText>();
    // Nothing writes the key inside the loop, so this times polling an unchanged value.
    for (auto _ : state) label->update();
    state.counters["bytes"] = static_cast<double>(platform::kMaxStringBytes);
}
BENCHMARK(BM_RankLabelFrameLongestRank)->Unit(benchmark::kMicrosecond);

}  // namespace
