// The follow camera: one physics step (state blend, follow smoothing, the two sets of four view
// rays, pull-in or recovery, orientation and pivot smoothing) for a player walking the pavements
// of a city block of 100 buildings, 1 m from the walls so that the view is often cut; and the same
// step in an open field with nothing to hit. Goal: under 5 us per step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/World.h"
#include "game/camera/TPCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"

using namespace platform;

namespace {

constexpr float kBlock = 14.0f;  // building pitch: 8 m buildings, 6 m streets

struct City {
    engine::World world;
    game::TPCameraListData states;
    game::TPCamera* camera = nullptr;
    GameObject* player = nullptr;

    explicit City(bool buildings) {
        Registry::instance().component<game::TPCamera>("TPCamera");
        GameObject::create("Ground").addComponent<TerrainCollider>();
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> height(5.0f, 20.0f);
        if (buildings)
            for (int x = 0; x < 10; ++x)
                for (int z = 0; z < 10; ++z) {
                    const float h = height(rng);
                    GameObject& b = GameObject::create("Building");
                    b.transform().setPosition({x * kBlock, h * 0.5f, z * kBlock});
                    b.addComponent<BoxCollider>().size = {8.0f, h, 8.0f};
                }
        player = &GameObject::create("Player");
        player->transform().setPosition(path(0.0f));
        GameObject& cam = GameObject::create("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        camera = &cam.addComponent<game::TPCamera>();
        camera->target = *player;
        camera->CameraStateList = &states;
        camera->offSetPlayerPivot = -0.5f;
        Physics::syncTransforms();
        world.frame(0.02f);  // start (Init) and one step; deltaTime now reads 0.02
    }

    // A walk around the middle building at 1 m from its walls (5 m from its centre), 2 m/s.
    static Vector3 path(float t) {
        const Vector3 c{5 * kBlock, 0.9f, 5 * kBlock};
        const float a = t * 2.0f / 5.0f;
        const float s = 5.0f;
        const float x = std::cos(a), z = std::sin(a);
        const float m = std::max(std::fabs(x), std::fabs(z));  // a square loop
        return c + Vector3{x / m * s, 0.0f, z / m * s};
    }
};

void runSteps(benchmark::State& state, bool buildings) {
    City city(buildings);
    float t = 0.0f;
    size_t blocked = 0, steps = 0;
    for (auto _ : state) {
        t += 0.02f;
        city.player->transform().setPosition(City::path(t));
        city.camera->mouseX = t * 20.0f;  // the player keeps turning the view
        city.camera->CameraMovement();
        blocked += city.camera->distance < city.camera->currentState.defaultDistance - 0.05f;
        ++steps;
    }
    benchmark::DoNotOptimize(city.camera->distance);
    state.counters["blocked%"] = 100.0 * static_cast<double>(blocked) / static_cast<double>(steps);
}

void BM_FollowCameraStepCityBlock(benchmark::State& state) {
    runSteps(state, true);
}
BENCHMARK(BM_FollowCameraStepCityBlock)->Unit(benchmark::kMicrosecond);

void BM_FollowCameraStepOpenField(benchmark::State& state) {
    runSteps(state, false);
}
BENCHMARK(BM_FollowCameraStepOpenField)->Unit(benchmark::kMicrosecond);

}  // namespace
