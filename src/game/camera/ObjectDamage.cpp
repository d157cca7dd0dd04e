/*
 * Filters contacts by tag and passes the damage, then the optional ragdoll request, to the root of
 * the struck hierarchy.
 */
#include "game/camera/ObjectDamage.h"

#include "kits/Contracts.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void ObjectDamage::reflect(Reflect<ObjectDamage>& r) {
    r.field("damage", &ObjectDamage::damage).field("activateRagdoll", &ObjectDamage::activateRagdoll);
}

void ObjectDamage::onCollisionEnter(const platform::Collision& collision) {
    Collider* other = collision.collider.get();
    // The tag is read from the collider's own object, not its root, so an untagged child collider
    // causes no damage.
    if (!other || !other->gameObject().compareTag("Player")) return;
    GameObject& player = other->transform().root().gameObject();
    player.sendMessage(kits::contract::character::kTakeDamage, damage);
    if (activateRagdoll) player.sendMessage(kits::contract::character::kActivateRagdoll);
}

}  // namespace game
