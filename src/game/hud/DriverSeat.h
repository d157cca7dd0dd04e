#pragma once
// What the car and motorbike seats share: whether a driver is there, the player's seat rule and the
// throw-out of a driver.
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"

namespace game {

// True when `driver` is set and is not being destroyed.
bool hasDriver(const platform::Ref<platform::GameObject>& driver);

// The start of every late frame step of a seat on `vehicle`: a driver tagged "Player" always sits
// (`driving` = true, and the vehicle is tagged "Vehicle"); a seated driver is put at `sitPoint`
// (position and rotation; a missing seat point leaves the driver where it is). Returns true when
// the driver sits, false when the driver is being thrown out.
bool seatDriver(platform::GameObject& vehicle, platform::GameObject& driver, bool& driving,
                const platform::Ref<platform::GameObject>& sitPoint);

// Turns `driver` into a ragdoll: a copy of `ragdoll` (when set) at the driver's position and
// rotation, the driver detached from its parent and destroyed.
void throwOut(platform::GameObject& driver, const platform::Template& ragdoll);

}  // namespace game
