/*
 * Declares the box's size on top of the Collider fields and validates it.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Checks.h"

namespace platform {

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
    r.inherit<Collider>().field("size", &BoxCollider::size).validate([](const BoxCollider& b) {
        // Collider::reflect adds no check for center, so it is tested here.
        if (auto bad = checks::finite("center", b.center)) return bad;
        return checks::positive("size", b.size);
    });
}

}  // namespace platform
