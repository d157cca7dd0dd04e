#include "engine/Services.h"

#include "engine/Scenario.h"
#include "engine/World.h"
#include "engine/device/DeviceServices.h"
#include "engine/anim/AnimatorScenario.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/physics/BulletPhysics.h"

namespace engine {

void installServices(World& world) {
    // Each service installs its backend here, e.g. world.install(std::make_unique<...>(world)).
    installDeviceServices(world);
    installAnimation(world);
    world.provide<platform::PhysicsService>(&world.install(std::make_unique<BulletPhysics>(world)));
}

void registerServiceScenarios() {
    static bool done = false;
    if (done) return;
    done = true;
    // Each service adds its steps and expectations here (ScenarioRunner::addStep / addExpectation).
    registerDeviceScenarios();
    registerAnimatorScenarios();
    registerPhysicsScenarios();
}

}  // namespace engine
