#pragma once
// TrafficPath: the route of a traffic car, a list of waypoints in order. The waypoints are
// `points` (positions in the path object's own space, so moving the object moves the route) or,
// when `points` is empty, the world positions of the path object's children in child order
// (children carrying a TrafficCar, such as the route's own cars kept under it, are not waypoints).
// A path with no waypoint at all is refused by the scene loader.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace kits {

class TrafficPath : public platform::Component {
  public:
    std::vector<platform::Vector3> points;

    static void reflect(platform::Reflect<TrafficPath>& r);

    size_t count() const;
    // Waypoint i in world space (0 <= i < count()).
    platform::Vector3 waypoint(size_t i) const;
};

}  // namespace kits
