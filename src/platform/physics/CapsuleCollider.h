#pragma once
// CapsuleCollider: a capsule around `center` along the object's local `direction` axis (X, Y or Z).
// `height` is the full length including both caps; a height below 2 x radius makes a sphere.
// radius and height are above 0. The height scales with the object's scale along the axis, the
// radius with the larger of the two other scale factors.
#include "platform/physics/Collider.h"

namespace platform {

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleDirection direction = CapsuleDirection::Y;

    static void reflect(Reflect<CapsuleCollider>& r);
    ColliderShape shape() const override { return ColliderShape::Capsule; }
};

}  // namespace platform
