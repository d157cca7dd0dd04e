/*
 * Drives one enemy each frame: it measures the distance to the player and, once the shared
 * attackNow flag is up, switches between firing and running. The flag is static, so one enemy hit
 * by a shot or a vehicle sets them all attacking. Health used up and being run over both end in
 * die(), and dying_ lets only the first of them count.
 */
#include "game/combat/EnemyAI.h"

#include "game/combat/InstantiateEnemies.h"
#include "game/combat/Level14Manager.h"
#include "game/combat/pistolFirePolice.h"
#include "game/common/MissionRules.h"
#include "game/flow/GameManager.h"
#include "kits/people/RagdollPose.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace game {

using namespace platform;

void EnemyAI::reflect(Reflect<EnemyAI>& r) {
    r.field("anim", &EnemyAI::anim)
        .field("player", &EnemyAI::player)
        .field("gameObjectRagd", &EnemyAI::gameObjectRagd)
        .field("healthBar", &EnemyAI::healthBar)
        .field("damage", &EnemyAI::damage)
        .field("dist", &EnemyAI::dist)
        .op("DecreasingHealth", &EnemyAI::DecreasingHealth)
        .statics("attackNow", &EnemyAI::attackNow, false);
}

void EnemyAI::start() {
    anim = getComponent<Animator>();
    player = findWithTag("Player");
    // Both flags are static. Clearing attackNow here calls off the attack for all enemies, so code
    // that spawns attackers has to raise it after their start step.
    Level14Manager::startCounting = true;
    attackNow = false;
}

void EnemyAI::update() {
    // Measured before the attack check, so dist stays current while the enemy still waits.
    if (player) dist = Vector3::distance(transform().position(), player->transform().position());
    if (!player || !attackNow) return;
    pistolFirePolice* gun = gameObject().getComponentInChildren<pistolFirePolice>();
    if (dist < kFireDistance) {
        anim->setBool("Fire", true);
        Ref<pistolFirePolice>(gun)->stopFire = false;
        anim->setBool("Run", false);
        pistolFirePolice::startFiring = true;
    } else {
        anim->setBool("Run", true);
        Ref<pistolFirePolice>(gun)->stopFire = true;
        anim->setBool("Fire", false);
    }
}

void EnemyAI::DecreasingHealth() {
    if (dying_) return;
    // With healthBar 100 and damage 40, three hits leave 60, 20 and -20, and the third kills.
    healthBar -= damage;
    attackNow = true;
    if (healthBar <= 0.0f) die();
}

void EnemyAI::onCollisionEnter(const Collision& collision) {
    if (dying_ || !missionRules().runOverEnemyLoses) return;
    // The tag may sit on the collider's own object or on the colliding body, so either one counts.
    const bool vehicle = (collision.collider && collision.collider->compareTag("Vehicle")) ||
                         (collision.gameObject && collision.gameObject->compareTag("Vehicle"));
    if (!vehicle) return;
    attackNow = true;
    die();
    // Running an enemy over fails this mission.
    GameManager::lose("enemyRunOver");
}

void EnemyAI::die() {
    // Set first, so a hit or contact arriving during the steps below cannot start a second death.
    dying_ = true;
    // The death is carried out in full even without a ragdoll template: a half-dead enemy would
    // stay in the count of targets for good.
    if (gameObjectRagd)
        kits::poseRagdollLike(instantiate(gameObjectRagd, transform().position(), transform().rotation()),
                              gameObject());
    // Enemies of an ambush live in scenes without a spawner: nothing replaces them.
    GameObject* spawner = findWithTag("Instantiate");
    if (auto* s = spawner ? spawner->getComponent<InstantiateEnemies>() : nullptr) s->InstantiateEnemy();
    destroy(gameObject());
}

}  // namespace game
