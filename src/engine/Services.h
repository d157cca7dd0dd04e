#pragma once
// The runtime services every world gets (physics, animation, audio, UI, render, device, ...) and
// the scenario steps and expectations they add. Each service area adds one line to each list.
namespace engine {

class World;

// Called by the World constructor, after the world became current: installs the headless
// backends and provides their service interfaces.
void installServices(World& world);

// Adds the services' scenario steps and expectations (once per process; later calls do nothing).
void registerServiceScenarios();

}  // namespace engine
