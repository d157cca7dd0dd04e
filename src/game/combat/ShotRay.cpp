/*
 * Walks the hits along the ray and returns the first one outside the shooter's hierarchy, relying
 * on raycastAll to list them nearest first.
 */
#include "game/combat/ShotRay.h"

namespace game {

std::optional<platform::RaycastHit> shotHit(const platform::Transform& shooter,
                                            const platform::Vector3& origin,
                                            const platform::Vector3& direction, float range) {
    for (platform::RaycastHit& hit : platform::Physics::raycastAll(origin, direction, range)) {
        const platform::Transform* t = hit.transform();
        // A hit without a transform cannot belong to the shooter, so it counts.
        if (t && (t == &shooter || t->isChildOf(shooter))) continue;
        return hit;
    }
    return std::nullopt;
}

}  // namespace game
