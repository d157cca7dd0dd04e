#pragma once
// Rigidbody: puts its object under the physics simulation. The solid colliders on the object and on
// its children (down to the next Rigidbody) form its shape.
//
// - Simulated (isKinematic false): gravity (when useGravity), contacts, drag and forces move it; after
//   every physics step its pose is written to the object's transform and velocity /
//   angularVelocity read the simulated values.
// - Kinematic: physics never moves it; game code moves it through its transform and it pushes
//   simulated bodies out of the way. Its speed is taken from the pose change over the step, and that
//   is what velocity / angularVelocity read after a step (setting them has no effect).
// - Poses set by game code (teleports, lookAt, a scenario move) reach the simulation before the next
//   physics step; the body keeps its velocity. A non-finite pose is refused with one log line and the
//   object is put back at its last pose.
// - constraints: a set of RigidbodyConstraints flags freezing motion along / about world axes.
// - A switched-off Rigidbody (or one on an inactive object) takes no part; its colliders become
//   static (or join a Rigidbody further up).
// mass is 0 or more (a simulated body lighter than 0.0001 counts as 0.0001); drag and angularDrag
// are 0 or more (drag d slows a free body by the factor e^(-d) per second). A non-finite mass or
// drag set by code is refused with one log line and counts as mass 1, drag 0.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

// How addForce applies its vector.
enum class ForceMode {
    Force,           // a force (mass x distance / s^2) over the next step
    Acceleration,    // an acceleration over the next step, mass ignored
    Impulse,         // an instant change of momentum
    VelocityChange,  // an instant change of velocity, mass ignored
};

class Rigidbody : public Behaviour {
  public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    static void reflect(Reflect<Rigidbody>& r);

    // World-space velocities. Setting one takes effect at the next physics step (a non-finite value
    // is refused with one log line); reading gives the last set or simulated value.
    const Vector3& velocity() const { return velocity_; }
    void setVelocity(const Vector3& v);
    const Vector3& angularVelocity() const { return angularVelocity_; }  // radians per second
    void setAngularVelocity(const Vector3& w);
    // Adds a force (or impulse) applied at the centre of the body in the next physics step.
    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    // Shorthands for the object's world pose.
    Vector3 position() const;
    bool isSleeping() const { return sleeping_; }
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    // Backend state (read and cleared by the physics backend).
    struct Pending {
        bool velocity = false;
        bool angularVelocity = false;
        bool wake = false;
        Vector3 force;           // accumulated Force (N)
        Vector3 acceleration;    // accumulated Acceleration
        Vector3 impulse;         // accumulated Impulse
        Vector3 velocityChange;  // accumulated VelocityChange
        bool any() const {
            return velocity || angularVelocity || wake || force.sqrMagnitude() > 0 ||
                   acceleration.sqrMagnitude() > 0 || impulse.sqrMagnitude() > 0 ||
                   velocityChange.sqrMagnitude() > 0;
        }
    };
    Pending& pending() { return pending_; }
    void setSimulatedState(const Vector3& v, const Vector3& w, bool sleeping) {
        velocity_ = v;
        angularVelocity_ = w;
        sleeping_ = sleeping;
    }

  private:
    Vector3 velocity_;
    Vector3 angularVelocity_;
    bool sleeping_ = false;
    Pending pending_;
};

}  // namespace platform
