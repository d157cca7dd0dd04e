#pragma once
// VehicleWheels: on a vehicle's root, turns its wheels as it drives and leans its body a little.
// The wheels are the child objects (at any depth) named Wheel.FL, Wheel.FR, Wheel.RL, Wheel.RR (a
// car) or Wheel.F, Wheel.R (a motorbike), each on its axle, and the body the child named Body.
//
// Each lateUpdate (so it sees the frame's physics and driving, whoever drove: the driving kit,
// traffic, a script) it takes the vehicle's travel since the last frame along its forward axis, d:
//   - every wheel rolls about its own x axis (the axle) by d / radius radians, forward travel
//     turning its top forward; so after driving a distance D the wheels have turned D / radius;
//   - the front wheels (FL, FR, F) steer about their up axis by steering x maxSteer degrees, with
//     `steering` (-1 left .. 1 right) the VehicleController's when there is one, otherwise the one
//     the vehicle's own turn implies (the yaw turned per metre over a wheelbase of `wheelbase`);
//   - the body rolls away from the turn and pitches back under acceleration (forward under
//     braking), by `lean` degrees per m/s^2 of sideways and forward acceleration, at most `maxLean`
//     degrees, easing towards it with a time constant of 0.15 s.
// The wheels' and body's own local rotations when it starts are kept as their rest. A Body that
// carries colliders (the vehicle's shape in the physics) does not lean.
//
// Fields: radius (metres; 0, the default: half the height of the first wheel's model node, or
// 0.35 m without one), maxSteer (degrees, 30), wheelbase (metres, 2.6), lean (degrees per m/s^2,
// 0.4), maxLean (degrees, 4).
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace kits {

class VehicleWheels : public platform::Behaviour {
  public:
    float radius = 0.0f;
    float maxSteer = 30.0f;
    float wheelbase = 2.6f;
    float lean = 0.4f;
    float maxLean = 4.0f;

    static void reflect(platform::Reflect<VehicleWheels>& r);
    void start() override;
    void lateUpdate() override;

    // Radians every wheel has rolled since the start (forward positive), the steering shown now
    // (-1..1) and the body's lean now (degrees: x pitch, z roll).
    double rolled() const { return rolled_; }
    // The wheels' radius in use (the field's, or the one measured at start).
    float wheelRadius() const { return radius_; }
    float steeringShown() const { return steer_; }
    platform::Vector3 bodyLean() const { return {pitch_, 0.0f, roll_}; }

  private:
    struct Wheel {
        platform::Ref<platform::GameObject> object;
        platform::Quaternion rest;
        bool front = false;
    };
    void findParts();
    float measuredRadius() const;

    std::vector<Wheel> wheels_;
    platform::Ref<platform::GameObject> body_;
    platform::Quaternion bodyRest_;
    platform::Vector3 lastPosition_;
    platform::Quaternion lastRotation_;
    float lastSpeed_ = 0.0f;
    bool seen_ = false;
    double rolled_ = 0.0;
    float radius_ = 0.35f;
    float steer_ = 0.0f;
    float pitch_ = 0.0f, roll_ = 0.0f;
};

}  // namespace kits
