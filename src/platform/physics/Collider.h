#pragma once
// Collider: the base of every collision shape (BoxCollider, SphereCollider, CapsuleCollider,
// TerrainCollider). A collider takes part in physics while it is enabled and its object is active in
// the hierarchy; it joins on onEnable and leaves on onDisable (switching it off, deactivating its
// object or destroying it ends every trigger overlap it had, with a trigger exit on both sides).
//
// - Belonging: a collider belongs to the nearest enabled Rigidbody on its own object or above it; all
//   solid colliders of one body form one compound shape moving with the body. A collider without such
//   a body is static: it does not move by itself, but game code may move it (the next physics
//   step takes the new pose). A TerrainCollider is always static.
// - isTrigger: a trigger volume reports overlaps (onTriggerEnter / Stay / Exit) and pushes nothing.
//   A pair reports trigger events when at least one side is a trigger and at least one side belongs to
//   a Rigidbody (kinematic or not); two triggers report to each other under the same rule. A trigger
//   without a body never sees static colliders or other body-less triggers.
// - Contacts: two solid colliders report onCollisionEnter when they start touching, if at least one
//   of them belongs to a non-kinematic Rigidbody.
// - layer: the layer of the collider's object (0..31) filters ray casts (see Physics.h).
// - center: offset of the shape in the object's local space (scaled by the object's scale).
// Events go to every enabled behaviour on the collider's object and, when the collider sits on a
// child object of its Rigidbody, also to the behaviours on the body's object.
// A collider that changes body (its Rigidbody switched off or on, or an object above it moved under
// another body) ends its overlaps there, with trigger exits to the objects that heard the entries;
// they begin again with entries (and contacts) seen from the new body.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector3.h"

namespace platform {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule, Terrain };

class Collider : public Behaviour {
  public:
    bool isTrigger = false;
    Vector3 center;

    static void reflect(Reflect<Collider>& r);

    virtual ColliderShape shape() const = 0;
    // True for a TerrainCollider (ground made of a height field or a plane).
    bool isTerrain() const { return shape() == ColliderShape::Terrain; }
    // The Rigidbody this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    int layer() const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace platform
