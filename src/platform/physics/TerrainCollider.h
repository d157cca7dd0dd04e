#pragma once
// TerrainCollider: the ground. Always static (it never moves with a Rigidbody), told apart from other
// colliders by Collider::isTerrain().
//
// - Without heights: an endless plane through the object's position (plus center), facing the
//   object's up axis.
// - With heights: a height field of `resolution` x `resolution` samples (row by row along +Z, each row
//   along +X), spanning size.x by size.z from the object's position (plus center) towards +X and +Z.
//   Sample values are heights above the object in world units (scaled by the object's y scale);
//   size.y is unused. resolution is 2 or more, heights has resolution^2 entries, size.x and size.z
//   are above 0. The samples are read when the collider joins the simulation and again whenever
//   resolution, the number of samples, size or the object's scale change; samples changed in place
//   (same count) take effect once the collider is switched off and on again (comparing every
//   sample every physics step would cost as much as the field is large).
#include <vector>

#include "platform/physics/Collider.h"

namespace platform {

class TerrainCollider : public Collider {
  public:
    Vector3 size{100.0f, 0.0f, 100.0f};
    int32_t resolution = 0;
    std::vector<float> heights;

    static void reflect(Reflect<TerrainCollider>& r);
    ColliderShape shape() const override { return ColliderShape::Terrain; }
    bool isPlane() const { return heights.empty(); }
};

}  // namespace platform
