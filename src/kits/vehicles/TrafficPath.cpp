#include "kits/vehicles/TrafficPath.h"

#include "kits/vehicles/TrafficCar.h"

namespace kits {

namespace {
// A child that carries a traffic car (the cars of a route may be kept under it) is not a waypoint.
bool isWaypoint(const platform::Transform& child) {
    return child.gameObject().getComponentInChildren<TrafficCar>(true) == nullptr;
}
}  // namespace

void TrafficPath::reflect(platform::Reflect<TrafficPath>& r) {
    r.field("points", &TrafficPath::points)
        .validate([](const TrafficPath& p) -> std::optional<platform::Invalid> {
            if (p.count() == 0)
                return platform::Invalid{
                    "points", "a traffic path needs at least one waypoint (points or child objects)"};
            return std::nullopt;
        });
}

size_t TrafficPath::count() const {
    if (!points.empty()) return points.size();
    size_t n = 0;
    for (const platform::Transform* child : transform().children()) n += isWaypoint(*child);
    return n;
}

platform::Vector3 TrafficPath::waypoint(size_t i) const {
    if (points.empty()) {
        for (const platform::Transform* child : transform().children())
            if (isWaypoint(*child) && i-- == 0) return child->position();
        return transform().position();
    }
    return transform().transformPoint(points[i]);
}

}  // namespace kits
