#pragma once
// BoxCollider: a box of `size` (full edge lengths, each above 0) around `center`, aligned with the
// object's axes and scaled by the object's scale.
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Collider {
  public:
    Vector3 size = Vector3::one();

    static void reflect(Reflect<BoxCollider>& r);
    ColliderShape shape() const override { return ColliderShape::Box; }
};

}  // namespace platform
