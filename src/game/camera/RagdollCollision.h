#pragma once
// RagdollCollision: the record a ragdoll body part sends with each of its contacts: the part, the
// contact, and the impact force (the length of the contact's relative velocity).
#include "platform/core/Registry.h"
#include "platform/physics/Collision.h"

namespace game {

class RagdollCollision {
  public:
    platform::Ref<platform::GameObject> sender;
    platform::Collision collision;
    float impactForce = 0.0f;

    RagdollCollision() = default;
    RagdollCollision(platform::GameObject& sender, const platform::Collision& collision);

    static void reflect(platform::Reflect<RagdollCollision>& r);

    platform::GameObject* Sender() const { return sender.get(); }
    const platform::Collision& Collision() const { return collision; }
    float ImpactForce() const { return impactForce; }
};

}  // namespace game
