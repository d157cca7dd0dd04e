#include "platform/physics/BoxCollider.h"

#include "platform/physics/Validate.h"

namespace platform {

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
    r.inherit<Collider>().field("size", &BoxCollider::size).validate([](const BoxCollider& b) {
        if (auto bad = physics_checks::finite("center", b.center)) return bad;
        return physics_checks::positive("size", b.size);
    });
}

}  // namespace platform
