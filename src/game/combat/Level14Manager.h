#pragma once
// Level14Manager: the defence mission. An intro camera runs for 11 s with the HUD hidden; then,
// once an enemy has started, the mission is won when no "Target" is left, and a player who strays
// more than 60 units from the guarded point is blown up. Only the first of the two outcomes counts.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class Level14Manager : public platform::Behaviour {
  public:
    static constexpr float kIntroTime = 11.0f;
    static constexpr float kMaxDistance = 60.0f;

    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> AnimatedCamera;
    platform::Ref<platform::GameObject> canvas1;
    platform::Ref<platform::GameObject> distancePoint;
    bool startShooting = false;
    float distance = 0.0f;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> healthBar;
    platform::Template explosion;
    bool oneTime = false;
    static inline bool startCounting = false;

    static void reflect(platform::Reflect<Level14Manager>& r);

    void awake() override;
    void start() override;
    void update() override;

    void Restore();
};

}  // namespace game
