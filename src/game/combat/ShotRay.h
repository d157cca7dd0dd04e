#pragma once
// The shot rays of the player's gun and the police shooters: the nearest collider along the ray
// (trigger volumes pass) that is not part of the shooter's own character.
#include <optional>

#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"

namespace game {

std::optional<platform::RaycastHit> shotHit(const platform::Transform& shooter,
                                            const platform::Vector3& origin,
                                            const platform::Vector3& direction, float range);

}  // namespace game
