#pragma once
// WeaponShop: a trigger volume in the city that takes the player into the weapon store (at once),
// once per load of the city scene, unlocking mission 2 on the way if it was not yet.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class WeaponShop : public platform::Behaviour {
  public:
    static constexpr int32_t kUnlocksMission = 2;

    bool oneTime = false;  // true while the trigger may still fire

    static void reflect(platform::Reflect<WeaponShop>& r);

    void start() override;
    void onTriggerStay(platform::Collider& other) override;
};

}  // namespace game
