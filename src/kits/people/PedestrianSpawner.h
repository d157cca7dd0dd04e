#pragma once
// PedestrianSpawner: keeps the streets peopled. Every `interval` seconds of game time, while the
// kit's count of live pedestrians (Pedestrian::liveCount) is below `maxAlive`, it places one copy
// of `pedestrian` at the next of its `spawnPoints` (taken in turn) with that point's rotation. A
// copy whose PedestrianAI has no route gets the spawner's `route`, starting at the point of the
// route with the same index as the spawn point (wrapped), so walkers spread over the route.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace kits {

class PedestrianSpawner : public platform::Behaviour {
  public:
    platform::Template pedestrian;
    std::vector<platform::Ref<platform::GameObject>> spawnPoints;
    std::vector<platform::Ref<platform::GameObject>> route;
    int32_t maxAlive = 10;
    float interval = 2.0f;  // seconds of game time
    int32_t nextPoint = 0;
    int32_t spawned = 0;

    static void reflect(platform::Reflect<PedestrianSpawner>& r);

    void start() override;
    // Places one pedestrian if the count allows (the repeating timed call).
    void Spawn();
};

}  // namespace kits
