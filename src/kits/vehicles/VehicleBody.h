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

}  // namespace kits
