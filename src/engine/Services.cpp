/*
 * Equips a world with its services and, separately, registers the scenario steps that drive them;
 * the first runs per world, the second is guarded by a static flag.
 */
#include "engine/Services.h"

#include "engine/GhostFiles.h"
#include "engine/HeadlessServices.h"
#include "engine/InputScenario.h"
#include "engine/Replay.h"
#include "engine/Scenario.h"
#include "engine/World.h"
#include "engine/anim/AnimatorScenario.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/audio/AudioScenario.h"
#include "engine/device/DeviceScenario.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/RenderScenario.h"
#include "engine/ui/UiScenario.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void installServices(World& world) {
    installHeadlessServices(world);
    installGhostFiles(world);
    installAnimation(world);
    installUi(world);
    // Both interfaces point at this one object, so physics and joint calls reach the same
    // instance.
    auto& physics = world.install(std::make_unique<BulletPhysics>(world));
    world.provide<platform::PhysicsService>(&physics);
    world.provide<platform::JointService>(&physics);
}

void registerServiceScenarios() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a call made from inside one of them returns at once.
    done = true;
    registerInputScenarios();
    registerAudioScenarios();
    registerRenderScenarios();
    registerDeviceScenarios();
    registerAnimatorScenarios();
    registerUiScenarios();
    registerPhysicsScenarios();
    registerReplayScenarios();
}

}  // namespace engine
