#include "platform/physics/CapsuleCollider.h"

#include "platform/physics/Validate.h"

namespace platform {

void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
    r.inherit<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction)
        .validate([](const CapsuleCollider& c) {
            if (auto bad = physics_checks::finite("center", c.center)) return bad;
            if (auto bad = physics_checks::positive("radius", c.radius)) return bad;
            return physics_checks::positive("height", c.height);
        });
}

}  // namespace platform
