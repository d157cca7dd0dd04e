#pragma once
// Collision: what onCollisionEnter receives when two solid colliders start touching. Seen from the
// receiving object: `collider` / `gameObject` / `rigidbody` are the other side; `thisCollider` is the
// receiving side's collider (for a body's object, the child collider that touched).
// relativeVelocity is the velocity of the other side minus that of this side at the first contact
// point, taken just before the step in which they touched (so a body falling onto the ground hits
// it with about g x t). Contact normals point from the other collider towards this one; separation
// is negative for penetration.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

namespace platform {

class Collider;
class Rigidbody;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    Ref<Collider> collider;
    Ref<GameObject> gameObject;
    Ref<Rigidbody> rigidbody;  // empty when the other side is static
    Ref<Collider> thisCollider;
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;

    Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
};

}  // namespace platform
