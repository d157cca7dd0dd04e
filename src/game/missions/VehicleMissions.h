#pragma once
// The mission scripts built around cars and the per-mission managers:
//   CollisionCar      a pursued car the player wrecks by ramming it (health bar, crash camera)
//   CollisionPolice   a police car whose crash into the player's car catches the player
//   DestroyCar        a car the player must shoot; ramming it instead is fatal
//   Level15Manager    counts destroyed cars: four win the mission
//   Level13Manager    the follow mission: keep 20 to 50 units behind the followed car
//   UpdateMapPoints   on the player: advances the map markers, starts the chase of a mission
//                     whose target starts one and brings the police cars of one that has them
//   PoliceArrest      a police roadblock that arrests a car driving into it
//   DatingPoint       a stop where the car is held while the screen fades and a line is spoken
//   LootingBank       the bank robbery on foot behind a fade to black
//   FollowingScript   steers its navigation agent toward the player's car
//   CalculateDistance shows a hint while the player drives near a point
// Losses follow GameManager's rule: the player's own acts (a forbidden ram, an arrest, a police
// crash, the followed car wrecked) lose at any time; the follow band stops on a decided run.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"
#include "platform/nav/NavAgent.h"

namespace game {

class CollisionCar : public platform::Behaviour {
  public:
    static constexpr float kClearDelay = 6.0f;
    static constexpr float kLevel13LossDelay = 5.0f;

    platform::Ref<platform::GameObject> vehicleHealth;
    platform::Ref<platform::GameObject> vehicleHealthBar;
    float health = 0.0f;
    float damage = 0.0f;
    platform::Ref<platform::GameObject> smokeEffect;
    bool oneTime = false;
    platform::Ref<platform::GameObject> player;
    platform::Template animatedCamera;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> canvas1;
    platform::Ref<platform::GameObject> canvas2;

    static void reflect(platform::Reflect<CollisionCar>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    void LevelCompleteCall();
    void GameOverCall();

  private:
    bool started_ = false;
    void wreck();
};

class CollisionPolice : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> mainCamera;
    platform::Template animatedCamera;
    platform::Ref<platform::GameObject> canvas1;
    platform::Ref<platform::GameObject> canvas2;
    // Shared by every police car: only the first crash counts.
    static inline bool oneTime = false;
    std::vector<platform::Ref<platform::AudioSource>> allAudioSources;

    static void reflect(platform::Reflect<CollisionPolice>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

class DestroyCar : public platform::Behaviour {
  public:
    // The blast reaches a player closer than this and costs 100 health.
    static constexpr float kBlastRadius = 10.0f;
    static constexpr float kBlastDamage = 100.0f;

    platform::Template Explosion;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> healthBar;
    platform::Template fire;
    platform::Ref<platform::GameObject> arrow;
    platform::Ref<platform::GameObject> pointOnMap;
    int32_t damage = 0;
    int32_t health = 0;
    bool oneTime = false;
    platform::Ref<platform::GameObject> level15Manager;

    static void reflect(platform::Reflect<DestroyCar>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    // One shot of the player's gun.
    void DecreaseCarHealth();
};

class Level15Manager : public platform::Behaviour {
  public:
    static constexpr int32_t kCarsToDestroy = 4;
    static inline int32_t counter = 0;

    static void reflect(platform::Reflect<Level15Manager>& r);

    void start() override;

    void IncrementCounter();
};

class Level13Manager : public platform::Behaviour {
  public:
    static constexpr float kTooClose = 20.0f;
    static constexpr float kTooFar = 50.0f;
    static constexpr float kOutOfBandTime = 6.0f;
    static constexpr float kHoldTime = 3.0f;

    bool startChase = false;
    platform::Ref<platform::GameObject> myVehicle;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> opponentCar;
    float distance = 0.0f;
    platform::Ref<platform::GameObject> text;
    platform::Ref<platform::AudioClip> musicChange;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> imageDistance;

    static void reflect(platform::Reflect<Level13Manager>& r);

    void start() override;
    void update() override;
    void onTriggerEnter(platform::Collider& other) override;

    void Restore();
    void CallGameOver();
};

class UpdateMapPoints : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> previousPoint;
    platform::Ref<platform::GameObject> nextPoint;
    platform::Ref<platform::GameObject> pointActive;
    platform::Ref<platform::GameObject> level6PoliceCars;

    static void reflect(platform::Reflect<UpdateMapPoints>& r);

    void start() override;

    void UpdatePointsOnMap();
    void Level5ActiveCar();
    void Level6ActivePoliceCars();
};

class PoliceArrest : public platform::Behaviour {
  public:
    platform::Ref<platform::AudioClip> arrestSound;
    platform::Template animatedCamera;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> canvas;
    bool oneTime = false;

    static void reflect(platform::Reflect<PoliceArrest>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& other) override;
};

class DatingPoint : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> blackImage;
    platform::Ref<platform::GameObject> canvas1;
    platform::Ref<platform::GameObject> previousPoint;
    platform::Ref<platform::GameObject> nextPoint;
    platform::Ref<platform::GameObject> previousPointMap;
    platform::Ref<platform::GameObject> nextPointMap;
    int32_t imageTime = 0;
    bool oneTime = false;
    platform::Ref<platform::GameObject> vehicle;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> girlFriend;
    platform::Ref<platform::AudioClip> playerTalk;

    static void reflect(platform::Reflect<DatingPoint>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& other) override;

    void Restore();
};

class LootingBank : public platform::Behaviour {
  public:
    static constexpr float kLootingTime = 5.0f;

    platform::Ref<platform::GameObject> blackImage;
    platform::Ref<platform::GameObject> previousPoint;
    platform::Ref<platform::GameObject> nextPoint;
    platform::Ref<platform::GameObject> nextLevelClear;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::AudioClip> lootingSound;
    bool oneTime = false;
    platform::Ref<platform::GameObject> bag;

    static void reflect(platform::Reflect<LootingBank>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& other) override;

    void Restore();
};

class FollowingScript : public platform::Behaviour {
  public:
    platform::Ref<platform::NavAgent> navMesh;
    platform::Ref<platform::GameObject> playerCar;

    static void reflect(platform::Reflect<FollowingScript>& r);

    void start() override;
    void update() override;
};

class CalculateDistance : public platform::Behaviour {
  public:
    static constexpr float kHintDistance = 10.0f;

    platform::Ref<platform::GameObject> Target;
    platform::Ref<platform::GameObject> Text;
    float dist = 0.0f;

    static void reflect(platform::Reflect<CalculateDistance>& r);

    void update() override;
};

}  // namespace game
