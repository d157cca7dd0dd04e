/*
 * Declares the capsule's dimensions and axis on top of the Collider fields and validates the
 * numbers.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Checks.h"

namespace platform {

void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
    r.inherit<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction)
        .validate([](const CapsuleCollider& c) {
            if (auto bad = checks::finite("center", c.center)) return bad;
            if (auto bad = checks::positive("radius", c.radius)) return bad;
            // Not compared with radius: radius 0.5 with height 0.6 passes.
            return checks::positive("height", c.height);
        });
}

}  // namespace platform
