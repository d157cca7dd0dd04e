#pragma once
// Collision relays: small components that turn physics contacts into messages for the character
// on foot (whose receivers belong to the character controller), and the records they carry.
//
// - CollisionMessage (on each body part of a ragdoll): every contact of the part goes to the root
//   object of its hierarchy as "OnRagdollCollisionEnter" with a RagdollCollision record.
// - ObjectDamage: a contact with a collider tagged "Player" sends "TakeDamage" (damage) and, with
//   activateRagdoll, "ActivateRagdoll" to the root object of the player's hierarchy.
// - ResetScene: the player entering the volume restarts the game at scene number 0 (once).
// - TriggerAction: the data of an action spot, read by the character controller.
// - CollisionInfo: what the projectile effects hand to their collision listeners.
// No message needs a receiver.
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"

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

class CollisionMessage : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> root;

    static void reflect(platform::Reflect<CollisionMessage>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

class ObjectDamage : public platform::Behaviour {
  public:
    int32_t damage = 0;
    bool activateRagdoll = false;

    static void reflect(platform::Reflect<ObjectDamage>& r);

    void onCollisionEnter(const platform::Collision& collision) override;
};

class ResetScene : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<ResetScene>& r);

    void onTriggerEnter(platform::Collider& other) override;

  private:
    // Several colliders of the player may enter in one frame: the scene is asked for once.
    bool loading_ = false;
};

class TriggerAction : public platform::Behaviour {
  public:
    bool autoAction = false;
    std::string message;
    platform::Ref<platform::GameObject> target;

    static void reflect(platform::Reflect<TriggerAction>& r);
};

struct CollisionInfo {
    platform::RaycastHit Hit;

    static void reflect(platform::Reflect<CollisionInfo>& r);
};

}  // namespace game
