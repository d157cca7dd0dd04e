#pragma once
// SphereCollider: a sphere of `radius` (above 0) around `center`. The radius is scaled by the
// largest of the object's three scale factors.
#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    static void reflect(Reflect<SphereCollider>& r);
    ColliderShape shape() const override { return ColliderShape::Sphere; }
};

}  // namespace platform
