#pragma once
// RagdollLink: on the root of a character's ragdoll copy, hands the copy's contact records
// ("OnRagdollCollisionEnter", whatever record the body parts send) on to the character the copy
// stands in for (`owner`), so that the character controller hears its ragdoll's impacts.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/core/Value.h"

namespace kits {

class RagdollLink : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> owner;
    int32_t forwarded = 0;

    static void reflect(platform::Reflect<RagdollLink>& r);

    void OnRagdollCollisionEnter(const platform::Value& record);
};

}  // namespace kits
