// One shot of the player's gun: the 2000-unit ray from the follow camera (through trigger volumes
// and past the player's own colliders) and the routing of what it hit, in a city block of 100
// buildings with 50 passers-by on its streets (each hit on one takes its damage operation, which
// looks up the scene's cash dropper). The camera turns by the golden angle between shots, so the
// shots fall on people, walls and the open sky. Reported in microseconds per shot.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <sstream>

#include "BenchSupport.h"
#include "engine/World.h"
#include "engine/yaml/Yaml.h"
#include "game/combat/GunFire.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

using namespace platform;

namespace {

constexpr float kBlock = 14.0f;  // building pitch: 8 m buildings, 6 m streets
constexpr int kPeople = 50;

// The block: buildings on a 10 x 10 grid, people on the streets between them, the player at a
// crossing in the middle with the camera behind the right shoulder.
std::string cityScene() {
    std::ostringstream s;
    s << "scene: Level3\nobjects:\n"
         "  - name: Ground\n    components: [TerrainCollider: {size: [400, 1, 400]}]\n"
         "  - {name: Dropper, components: [InstantiateCash: {}]}\n"
         "  - name: Main Camera\n    tag: MainCamera\n    position: [63.5, 1.6, 61]\n"
         "    components: [Camera: {}, TPCamera: {}]\n"
         "  - name: Player\n    tag: Player\n    position: [63, 0.9, 63]\n"
         "    components: [CapsuleCollider: {radius: 0.4, height: 1.8}]\n"
         "    children:\n"
         "      - name: Pistol\n"
         "        components:\n"
         "          - AudioSource: {playOnAwake: false}\n"
         "          - GunFire: {relaodNumber: 6, mainCameraPublic: Main Camera}\n"
         "  - name: Zone\n    position: [63, 1.5, 70]\n"
         "    components: [BoxCollider: {isTrigger: true, size: [6, 6, 1]}]\n";
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> height(5.0f, 20.0f);
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z) {
            const float h = height(rng);
            s << "  - name: Building\n    position: [" << x * kBlock << ", " << h * 0.5f << ", " << z * kBlock
              << "]\n    components: [BoxCollider: {size: [8, " << h << ", 8]}]\n";
        }
    std::uniform_int_distribution<int> street(2, 7);
    std::uniform_real_distribution<float> along(0.0f, kBlock);
    for (int i = 0; i < kPeople; ++i) {
        // On a street running north-south or east-west, 7 units off the grid of building centres.
        const float a = street(rng) * kBlock + kBlock * 0.5f;
        const float b = street(rng) * kBlock + along(rng);
        const float x = (i % 2) ? a : b, z = (i % 2) ? b : a;
        s << "  - name: Walker\n    tag: Human\n    position: [" << x << ", 0, " << z
          << "]\n    components:\n"
             "      - CapsuleCollider: {center: [0, 0.9, 0], radius: 0.3, height: 1.8}\n"
             "      - MissionPedestrian: {health: 2000000000}\n";
    }
    return s.str();
}

void BM_GunShot(benchmark::State& state) {
    bench_support::registerAll();
    engine::World world;
    if (auto err = world.loadSceneDocument(engine::yaml::parse(cityScene(), "city.yaml"))) {
        state.SkipWithError(err->c_str());
        return;
    }
    world.frame(0.02f);  // start steps, one physics step
    auto* gun = world.resolvePath("Player/Pistol")->getComponent<game::GunFire>();
    Transform& camera = world.resolvePath("Main Camera")->transform();
    float yaw = 0.0f;
    size_t people = 0, misses = 0, shots = 0;
    for (auto _ : state) {
        yaw += 137.5f;
        // Every third shot a little upward, over the roofs; the others level or slightly down.
        const float pitch = shots % 3 == 0 ? -20.0f : static_cast<float>(shots % 2);
        camera.setRotation(Quaternion::euler({pitch, yaw, 0.0f}));
        const auto hit = gun->castRay();
        if (hit) {
            people += hit->collider && hit->collider->compareTag("Human");
            gun->routeHit(*hit);
        } else {
            ++misses;
        }
        ++shots;
    }
    benchmark::DoNotOptimize(people);
    state.counters["people%"] = 100.0 * static_cast<double>(people) / static_cast<double>(shots);
    state.counters["miss%"] = 100.0 * static_cast<double>(misses) / static_cast<double>(shots);
}
BENCHMARK(BM_GunShot)->Unit(benchmark::kMicrosecond);

}  // namespace
