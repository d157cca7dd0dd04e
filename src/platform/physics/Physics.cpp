/*
 * Static front for ray casts and gravity. Each call looks up the PhysicsService afresh and passes
 * its arguments on, so no simulation state is kept here. When no service is found, a ray misses, a
 * list comes back empty, gravity reads a fixed default and the setters do nothing.
 */
#include "platform/physics/Physics.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace platform {

// The body is asked of the collider at the time of the call, not stored in the hit, so a record
// kept for later gives the collider's body of that moment. An empty collider reference gives
// nullptr, just as a static collider does.
Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

std::optional<RaycastHit> Physics::raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           uint32_t layerMask, QueryTriggers triggers) {
    auto* s = findService<PhysicsService>();
    if (!s) return std::nullopt;
    return s->raycast(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    // The float in third place selects the overload that returns an optional, so this does not
    // call itself.
    auto h = raycast(origin, direction, maxDistance, layerMask, triggers);
    // The record is overwritten on a miss too, so one reused from an earlier ray cannot keep its
    // old collider. Go by the returned bool, not by distance: an empty record and a hit at the
    // ray's origin both have distance 0.
    hit = h ? *h : RaycastHit{};
    return h.has_value();
}

std::vector<RaycastHit> Physics::raycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    auto* s = findService<PhysicsService>();
    if (!s) return {};
    return s->raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

Vector3 Physics::gravity() {
    auto* s = findService<PhysicsService>();
    // A value given to setGravity while there is no service is not remembered, so this default is
    // still what is read afterwards.
    return s ? s->gravity() : Vector3{0.0f, -9.81f, 0.0f};
}

void Physics::setGravity(const Vector3& g) {
    if (auto* s = findService<PhysicsService>()) s->setGravity(g);
}

void Physics::syncTransforms() {
    if (auto* s = findService<PhysicsService>()) s->syncTransforms();
}

void registerPhysics(Registry& registry) {
    // Names are paired with values by hand, so a new flag needs an entry here as well as in the
    // enum. The combined names are sums of the single flags: 2 + 4 + 8 = 14, 16 + 32 + 64 = 112,
    // and 14 + 112 = 126 for FreezeAll.
    registry.enumeration<RigidbodyConstraints>("RigidbodyConstraints",
                                               {{"None", RigidbodyConstraints::None},
                                                {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                                {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                                {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                                {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                                {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                                {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                                {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                                {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                                {"FreezeAll", RigidbodyConstraints::FreezeAll}});
    registry.enumeration<CapsuleDirection>(
        "CapsuleDirection",
        {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
    registry.component<BoxCollider>("BoxCollider");
    registry.component<SphereCollider>("SphereCollider");
    registry.component<CapsuleCollider>("CapsuleCollider");
    registry.component<TerrainCollider>("TerrainCollider");
    registry.component<Rigidbody>("Rigidbody");
    registerJoints(registry);
}

}  // namespace platform
