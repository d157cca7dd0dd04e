#pragma once
// ObjectDamage: an object that hurts the player on contact. A contact with a collider tagged
// "Player" sends "TakeDamage" (damage) and, with activateRagdoll, "ActivateRagdoll" to the root
// object of the player's hierarchy, no receiver required. Anything else is left alone.
#include <cstdint>
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collision.h"

namespace game {

class ObjectDamage : public platform::Behaviour {
  public:
    int32_t damage = 0;
    bool activateRagdoll = false;

    static void reflect(platform::Reflect<ObjectDamage>& r);

    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace game
