#pragma once
// DestroyBullet: a visual projectile that goes 5 s after it appears, or at its first contact.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class DestroyBullet : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<DestroyBullet>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace game
