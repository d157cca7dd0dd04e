/*
 * Remembers the topmost object of the part's hierarchy in start(), then forwards each contact to
 * it as a record.
 */
#include "game/camera/CollisionMessage.h"

#include "game/camera/RagdollCollision.h"
#include "kits/Contracts.h"
#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

void CollisionMessage::reflect(Reflect<CollisionMessage>& r) {
    r.field("root", &CollisionMessage::root);
}

void CollisionMessage::start() {
    // Replaces any earlier value of root; reparenting the part later does not change the receiver.
    root = transform().root().gameObject();
}

void CollisionMessage::onCollisionEnter(const platform::Collision& collision) {
    GameObject* to = root.get();
    if (!to) return;
    to->sendMessage(kits::contract::character::kRagdollCollision, RagdollCollision(gameObject(), collision));
}

}  // namespace game
