#include "kits/vehicles/TrafficPath.h"

namespace kits {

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
    return points.empty() ? transform().childCount() : points.size();
}

platform::Vector3 TrafficPath::waypoint(size_t i) const {
    if (points.empty()) return transform().child(i).position();
    return transform().transformPoint(points[i]);
}

}  // namespace kits
