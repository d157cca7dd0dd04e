/*
 * Casts one ray and returns the first hit that does not belong to the shooter, or nothing when no
 * such hit exists.
 */
#include "game/combat/ShotRay.h"

namespace game {

std::optional<platform::RaycastHit> shotHit(const platform::Transform& shooter,
                                            const platform::Vector3& origin,
                                            const platform::Vector3& direction, float range) {
    static std::vector<platform::RaycastHit> hits;  // kept between calls: no allocation per shot
    platform::Physics::raycastAll(origin, direction, hits, range);
    for (platform::RaycastHit& hit : hits) {
        const platform::Transform* t = hit.transform();
        // Skips the shooter's transform and everything below it; a hit without a transform is
        // kept.
        if (t && (t == &shooter || t->isChildOf(shooter))) continue;
        // Returned as a copy, so the next call may refill the shared buffer.
        return hit;
    }
    return std::nullopt;
}

}  // namespace game
