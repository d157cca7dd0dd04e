#pragma once
// DestroyRagdolls: on ragdoll templates; a ragdoll copy goes 5 s of game time after it appears.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class DestroyRagdolls : public platform::Behaviour {
  public:
    static constexpr float kLifetime = 5.0f;

    static void reflect(platform::Reflect<DestroyRagdolls>& r);

    void start() override;

    void DestroyRagd();
};

}  // namespace game
