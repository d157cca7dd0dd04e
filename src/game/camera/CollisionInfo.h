#pragma once
// CollisionInfo: what the projectile effects hand to their collision listeners: one ray-cast hit.
#include "platform/core/Registry.h"
#include "platform/physics/Physics.h"

namespace game {

struct CollisionInfo {
    platform::RaycastHit Hit;

    static void reflect(platform::Reflect<CollisionInfo>& r);
};

}  // namespace game
