#pragma once
// EnemyAI: the body of an enemy in the assault missions. Once the enemies attack, one within 10
// units fires and one farther away runs; the player's gun takes its health, and at 0 it leaves a
// ragdoll, asks the spawner tagged "Instantiate" for a replacement and is removed. Where the
// mission's rules say so (`runOverEnemyLoses`), running an enemy over with a vehicle kills it and
// fails the mission. An enemy dies once.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class EnemyAI : public platform::Behaviour {
  public:
    // Nearer than this the enemy fires; at this distance or farther it runs.
    static constexpr float kFireDistance = 10.0f;

    platform::Ref<platform::Animator> anim;
    static inline bool attackNow = false;
    platform::Ref<platform::GameObject> player;
    platform::Template gameObjectRagd;
    float healthBar = 0.0f;
    float damage = 0.0f;
    float dist = 0.0f;

    static void reflect(platform::Reflect<EnemyAI>& r);

    void start() override;
    void update() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    void DecreasingHealth();

    bool dying() const { return dying_; }

  private:
    // Ragdoll, replacement request, removal: once.
    void die();
    bool dying_ = false;
};

}  // namespace game
