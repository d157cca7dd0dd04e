/*
 * A repeating timed call set up in start() attempts one placement per tick, and a tick that may
 * not place does nothing and leaves the turn where it was. The turn, nextPoint, outlives the call,
 * and the same index picks both the spawn point and the copy's first route point.
 */
#include "kits/people/PedestrianSpawner.h"

#include "platform/core/Checks.h"

#include "kits/people/Pedestrian.h"
#include "kits/people/PedestrianAI.h"
#include "platform/core/GameObject.h"

namespace kits {

using namespace platform;

void PedestrianSpawner::reflect(Reflect<PedestrianSpawner>& r) {
    r.field("pedestrian", &PedestrianSpawner::pedestrian)
        .field("spawnPoints", &PedestrianSpawner::spawnPoints)
        .field("route", &PedestrianSpawner::route)
        .field("maxAlive", &PedestrianSpawner::maxAlive)
        .field("interval", &PedestrianSpawner::interval)
        .field("nextPoint", &PedestrianSpawner::nextPoint)
        .field("spawned", &PedestrianSpawner::spawned)
        .op("Spawn", &PedestrianSpawner::Spawn)
        .validate([](const PedestrianSpawner& s) -> std::optional<Invalid> {
            return checks::positive("interval", s.interval);
        });
}

void PedestrianSpawner::start() {
    invokeRepeating(&PedestrianSpawner::Spawn, interval, interval);
}

void PedestrianSpawner::Spawn() {
    if (!pedestrian || spawnPoints.empty() || Pedestrian::liveCount >= maxAlive) return;
    const size_t index = static_cast<size_t>(nextPoint) % spawnPoints.size();
    // Stored already wrapped: with 3 points, index 2 stores 0. The modulo above is still needed
    // when the list has become shorter since the last call.
    nextPoint = static_cast<int32_t>((index + 1) % spawnPoints.size());
    const Transform& at = spawnPoints[index]->transform();
    GameObject& copy = instantiate(pedestrian, at.position(), at.rotation());
    ++spawned;
    if (auto* ai = copy.getComponent<PedestrianAI>(); ai && ai->points.empty() && !route.empty()) {
        ai->points = route;
        // With 5 spawn points and a route of 3, index 4 starts at route point 1.
        ai->current = static_cast<int32_t>(index % route.size());
    }
}

}  // namespace kits
