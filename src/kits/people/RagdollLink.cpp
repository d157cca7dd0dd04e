/*
 * Relays a collision record, unchanged, from this object to its owner and counts each relay.
 */
#include "kits/people/RagdollLink.h"

#include "kits/Contracts.h"
#include "platform/core/GameObject.h"

namespace kits {

using namespace platform;

void RagdollLink::reflect(Reflect<RagdollLink>& r) {
    r.field("owner", &RagdollLink::owner)
        .field("forwarded", &RagdollLink::forwarded)
        .op("OnRagdollCollisionEnter", &RagdollLink::OnRagdollCollisionEnter);
}

void RagdollLink::OnRagdollCollisionEnter(const Value& record) {
    GameObject* to = owner.get();
    // With no live owner, or when the owner is this object itself, nothing is counted or sent.
    if (!to || to == &gameObject()) return;
    ++forwarded;
    to->sendMessage(contract::character::kRagdollCollision, record);
}

}  // namespace kits
