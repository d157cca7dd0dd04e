#pragma once
// Joint: ties this object's Rigidbody to another body at a pivot, the way a ragdoll's limbs hang
// together. Two kinds:
//   ConeTwist  a ball joint whose `axis` may swing within a cone of `swingLimit` degrees and
//              twist about itself by up to `twistLimit` degrees either way (hips, shoulders, neck);
//   Hinge      a turn about `axis` only, between `lowLimit` and `highLimit` degrees (knees, elbows).
// `anchor` (the pivot) and `axis` are in this object's local space. The joint takes hold at the
// first physics step at which both bodies take part, with the bodies where they are then (that
// pose is the joint's zero); it lets go when either body or the joint is switched off or destroyed,
// and takes hold again (from the poses of that moment) when all are back. The two bodies'
// colliders do not collide with each other.
//
// Fields: connectedBody (a Rigidbody), kind, anchor, axis, swingLimit, twistLimit, lowLimit,
// highLimit.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Service.h"
#include "platform/math/Vector3.h"

namespace platform {

class Rigidbody;
class Joint;

enum class JointKind { ConeTwist = 0, Hinge = 1 };

// What joints need from the physics backend.
class JointService : public Service {
  public:
    virtual void jointEnabled(Joint& joint) = 0;
    virtual void jointDisabled(Joint& joint) = 0;
    // From the next step until either body stops taking part, they (and every body jointed to
    // either) do not collide.
    virtual void ignoreCollisions(Rigidbody& a, Rigidbody& b) = 0;
};

// Bodies `a` and `b`, and the bodies jointed to them, stop colliding with each other from the next
// physics step until either is switched off or destroyed (a character and the ragdoll copy lying
// where it stood). Nothing without a physics backend.
void ignoreCollisions(Rigidbody& a, Rigidbody& b);

class Joint : public Behaviour {
  public:
    Ref<Rigidbody> connectedBody;
    JointKind kind = JointKind::ConeTwist;
    Vector3 anchor;
    Vector3 axis = Vector3::up();
    float swingLimit = 30.0f;
    float twistLimit = 20.0f;
    float lowLimit = -90.0f;
    float highLimit = 0.0f;

    static void reflect(Reflect<Joint>& r);
    void onEnable() override;
    void onDisable() override;
};

// Registers JointKind and Joint.
void registerJoints(Registry& registry);

}  // namespace platform
