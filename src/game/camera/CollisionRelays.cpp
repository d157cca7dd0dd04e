/*
 * Turns collision and trigger callbacks into messages or a scene load, and describes the records
 * and components involved to reflection. Contact handlers first filter by a live target or the
 * "Player" tag, then send to the root of a hierarchy, so receivers belong on that root object.
 */
#include "game/camera/CollisionRelays.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

// impactForce is the relative speed, with no mass involved: a relative velocity of (3, 0, 4) gives
// 5.
RagdollCollision::RagdollCollision(GameObject& sender, const platform::Collision& collision)
    : sender(sender), collision(collision), impactForce(collision.relativeVelocity.magnitude()) {}

void RagdollCollision::reflect(Reflect<RagdollCollision>& r) {
    r.field("sender", &RagdollCollision::sender)
        .field("collision", &RagdollCollision::collision)
        .field("impactForce", &RagdollCollision::impactForce);
}

void CollisionMessage::reflect(Reflect<CollisionMessage>& r) {
    r.field("root", &CollisionMessage::root);
}

void CollisionMessage::start() {
    root = transform().root().gameObject();
}

void CollisionMessage::onCollisionEnter(const platform::Collision& collision) {
    GameObject* to = root.get();
    if (!to) return;
    to->sendMessage("OnRagdollCollisionEnter", RagdollCollision(gameObject(), collision));
}

void ObjectDamage::reflect(Reflect<ObjectDamage>& r) {
    r.field("damage", &ObjectDamage::damage).field("activateRagdoll", &ObjectDamage::activateRagdoll);
}

void ObjectDamage::onCollisionEnter(const platform::Collision& collision) {
    Collider* other = collision.collider.get();
    // The tag is tested on the collider's own object, not on its root, so an untagged child
    // collider of a tagged root is ignored.
    if (!other || !other->gameObject().compareTag("Player")) return;
    GameObject& player = other->transform().root().gameObject();
    player.sendMessage("TakeDamage", damage);
    // Sent after the damage, so the root gets "TakeDamage" before "ActivateRagdoll".
    if (activateRagdoll) player.sendMessage("ActivateRagdoll");
}

void ResetScene::reflect(Reflect<ResetScene>&) {}

void ResetScene::onTriggerEnter(Collider& other) {
    if (loading_ || !other.gameObject().compareTag("Player")) return;
    // Set before the load is requested and not cleared here, so later entries return early.
    loading_ = true;
    SceneManager::loadScene(0);
}

void TriggerAction::reflect(Reflect<TriggerAction>& r) {
    r.field("autoAction", &TriggerAction::autoAction)
        .field("message", &TriggerAction::message)
        .field("target", &TriggerAction::target);
}

void CollisionInfo::reflect(Reflect<CollisionInfo>& r) {
    r.field("Hit", &CollisionInfo::Hit);
}

}  // namespace game
