#pragma once
// pistolFirePolice: the gun of an armed character (a police officer or an enemy). Idle, the
// character keeps facing the player; while the shared `startFiring` is set it shoots about once a
// second along the muzzle's ray, and a shot that hits the player costs health through the
// player's health bar. Every shooter holds fire while the mission is lost or paused, while the
// player is gone and while `startFiring` is off (its repeater is cancelled then).
#include "game/common/Shooters.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class pistolFirePolice : public platform::Behaviour {
  public:
    static constexpr float kShotEvery = 1.0f;
    static constexpr float kRange = 2000.0f;
    static constexpr float kBulletSpeed = 200.0f;
    // A shot that finds the player farther than this switches every shooter off after it.
    static constexpr float kKeepFiringDistance = 40.0f;

    platform::Ref<platform::Animator> anim;
    static inline bool& startFiring = shootersFire;
    platform::Ref<platform::GameObject> bulletPoint;
    platform::Template bullet;
    platform::Ref<platform::GameObject> playerHealth;
    platform::Ref<platform::GameObject> player;
    bool firingBool = false;
    platform::Ref<platform::AudioClip> pistolFire;
    platform::Template bloodPrefab;
    float distance = 0.0f;
    bool stopFire = false;

    static void reflect(platform::Reflect<pistolFirePolice>& r);

    void start() override;
    void update() override;

    void EnemyFire();
    void Firing();
    void AgainFire();

  private:
    // Whether shooting is held: the mission is lost or paused, or the player is gone.
    bool holdFire() const;
};

}  // namespace game
