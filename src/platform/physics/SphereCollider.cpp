#include "platform/physics/SphereCollider.h"

#include "platform/physics/Validate.h"

namespace platform {

void SphereCollider::reflect(Reflect<SphereCollider>& r) {
    r.inherit<Collider>().field("radius", &SphereCollider::radius).validate([](const SphereCollider& s) {
        if (auto bad = physics_checks::finite("center", s.center)) return bad;
        return physics_checks::positive("radius", s.radius);
    });
}

}  // namespace platform
