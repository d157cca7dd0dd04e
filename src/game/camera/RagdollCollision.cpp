/*
 * Builds the contact record and works out its impact force once, in the constructor, so changing
 * the public collision field afterwards leaves impactForce as it was.
 */
#include "game/camera/RagdollCollision.h"

#include "platform/core/GameObject.h"

namespace game {

using namespace platform;

RagdollCollision::RagdollCollision(GameObject& sender, const platform::Collision& collision)
    : sender(sender), collision(collision), impactForce(collision.relativeVelocity.magnitude()) {}

void RagdollCollision::reflect(Reflect<RagdollCollision>& r) {
    r.field("sender", &RagdollCollision::sender)
        .field("collision", &RagdollCollision::collision)
        .field("impactForce", &RagdollCollision::impactForce);
}

}  // namespace game
