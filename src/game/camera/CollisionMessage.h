#pragma once
// CollisionMessage: on each body part of a ragdoll. Every contact of the part goes to the root
// object of its hierarchy (taken in the start step) as "OnRagdollCollisionEnter" with a
// RagdollCollision record, no receiver required; a part whose root has gone sends nothing.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collision.h"

namespace game {

class CollisionMessage : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> root;

    static void reflect(platform::Reflect<CollisionMessage>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace game
