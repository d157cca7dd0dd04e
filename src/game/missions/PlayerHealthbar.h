#pragma once
// PlayerHealthbar: the player's health in the mission game, shown as the fill of the health-bar
// image it sits on (tagged "HealthBar"). At 0 the player dies, once: a ragdoll takes the player's
// place, the game slows to half speed, the death sound plays, every shooter stops and the mission
// is lost.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class PlayerHealthbar : public platform::Behaviour {
  public:
    static constexpr float kFullHealth = 100.0f;
    static constexpr float kDeathTimeScale = 0.5f;

    float Health = 0.0f;
    float DecreaseHealth = 0.0f;
    platform::Ref<platform::GameObject> player;
    platform::Template playerRagd;
    bool oneTime = false;

    static void reflect(platform::Reflect<PlayerHealthbar>& r);

    void start() override;

    // One hit of DecreaseHealth.
    void DecreasingHealth();
    // One hit of `amount`, leaving DecreaseHealth as the designer set it (a car blast deals 100).
    void DecreasingHealthBy(float amount);
    // The same for a blow other than a shot: a death it causes names `cause` as the loss's cause.
    void DecreasingHealthFrom(float amount, std::string_view cause);

  private:
    std::string_view cause_ = "shotDead";
    void die();
};

}  // namespace game
