/*
 * Declares the sphere's radius on top of the Collider fields, requiring a finite center and a
 * positive radius.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Checks.h"

namespace platform {

void SphereCollider::reflect(Reflect<SphereCollider>& r) {
    r.inherit<Collider>().field("radius", &SphereCollider::radius).validate([](const SphereCollider& s) {
        if (auto bad = checks::finite("center", s.center)) return bad;
        return checks::positive("radius", s.radius);
    });
}

}  // namespace platform
