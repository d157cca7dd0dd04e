#pragma once
// Cash that killed people drop and the player collects on foot:
//   InstantiateCash    (one per mission scene) places a pickup where a passer-by died and shows
//                      the last pickup's position
//   CashPickUp         the pickup: 5 to 9 cash, collected by touching it, gone after 10 s; the
//                      special cash of "Level12" (tagged "TycoonCash") pays 1000, never expires and
//                      advances the mission
//   CashTextAnimation  ends the pop-up label's animation
//   TotalCash          the HUD's cash counter
//   MissionPedestrian  the traffic kit's passer-by as the mission game extends it: 10 per shot,
//                      and a death from shots drops cash; every death adds 100 to "KillScore"
#include <string>

#include "kits/people/Pedestrian.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"
#include "platform/ui/Text.h"

namespace game {

class InstantiateCash : public platform::Behaviour {
  public:
    platform::Template instantiateCash;
    platform::Ref<platform::Text> cashText;
    platform::Ref<platform::GameObject> cash;

    static void reflect(platform::Reflect<InstantiateCash>& r);

    void update() override;

    void InstantiateCashModel(platform::Ref<platform::GameObject> ragd);
};

// "(x, y, z)" with two decimals each and a point as the decimal separator, whatever the locale.
std::string cashPositionText(const platform::Vector3& p);

class CashPickUp : public platform::Behaviour {
  public:
    static constexpr int32_t kSpecialCash = 1000;
    static constexpr float kLifetime = 10.0f;

    int32_t randomCash = 0;
    platform::Ref<platform::GameObject> totalCash;

    static void reflect(platform::Reflect<CashPickUp>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
    void onTriggerEnter(platform::Collider& other) override;

    void DestroyCash();

  private:
    bool collected_ = false;
    void collect(platform::GameObject& by);
};

class CashTextAnimation : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<CashTextAnimation>& r);

    void StopAnimation();
};

class TotalCash : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<TotalCash>& r);

    void start() override;

    void CashUpdate();
};

class MissionPedestrian : public kits::Pedestrian {
  public:
    // What one shot of the player's gun takes.
    static constexpr int32_t kShotDamage = 10;
    static constexpr int32_t kKillScore = 100;

    static void reflect(platform::Reflect<MissionPedestrian>& r);

    void Damage(int32_t amount) override;
    void RunOver() override;
    void diedFromDamage() override;
    // One shot of the player's gun.
    void Shot() { Damage(kShotDamage); }

  private:
    // The scene's cash dropper, looked up at each hit.
    platform::Ref<InstantiateCash> drop_;
};

}  // namespace game
