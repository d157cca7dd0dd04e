/*
 * Ties a collider to the physics service, which is told when it is enabled or disabled and is
 * asked for its body on each call, as no body pointer is kept here.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void Collider::reflect(Reflect<Collider>& r) {
    r.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Without a service the result is nullptr, the same as for a static collider.
    if (auto* s = findService<PhysicsService>()) return s->bodyOf(*this);
    return nullptr;
}

int Collider::layer() const {
    return gameObject().layer();
}

void Collider::onEnable() {
    if (auto* s = findService<PhysicsService>()) s->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (auto* s = findService<PhysicsService>()) s->colliderDisabled(*this);
}

}  // namespace platform
