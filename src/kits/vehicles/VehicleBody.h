#pragma once
// How the kit's driving components move their object: through a simulated Rigidbody on the object
// when it has an enabled, non-kinematic one and the world runs physics; otherwise by moving the
// transform (a kinematic body follows its transform and takes its speed from the pose change).
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace kits {

// The object's simulated Rigidbody, or nullptr when the transform is to be moved instead.
platform::Rigidbody* simulatedBody(const platform::GameObject& object);

// Holds a car where it is: every position and rotation axis of its body frozen and its travel
// stopped, so neither the simulation nor a push moves it any more.
void freezeBody(platform::Rigidbody& body);

// Holding a car in place: its driving component (a player car's VehicleController or a traffic
// car's TrafficCar, on the object or the nearest one above) switched off and the Rigidbody found
// the same way frozen. Releasing it switches that driving component on again and lifts every
// constraint of the body. A car without one of them has only the other held or released.
void holdCar(platform::GameObject& car);
void releaseCar(platform::GameObject& car);

// The car an object belongs to: the object itself or its nearest ancestor that carries a driving
// component (a hit collider tagged on a child resolves to its car); the object itself when none
// does.
platform::GameObject& carOf(platform::GameObject& object);

}  // namespace kits
