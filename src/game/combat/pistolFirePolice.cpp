/*
 * Fires through a repeating Firing call, which update starts or cancels each frame according to
 * the mission state and the shared startFiring flag. Firing aims, tests the range, casts the ray
 * and applies the damage. A shot that hits something closes the firingBool latch, and AgainFire
 * opens it again a second later. Because startFiring refers to one flag for all shooters, a change
 * made by one instance affects the others.
 */
#include "game/combat/pistolFirePolice.h"

#include "game/combat/ShotRay.h"
#include "game/common/MissionRules.h"
#include "game/common/SoundEffects.h"
#include "game/flow/GameManager.h"
#include "game/missions/PlayerHealthbar.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace game {

using namespace platform;

void pistolFirePolice::reflect(Reflect<pistolFirePolice>& r) {
    r.field("anim", &pistolFirePolice::anim)
        .field("bulletPoint", &pistolFirePolice::bulletPoint)
        .field("bullet", &pistolFirePolice::bullet)
        .field("playerHealth", &pistolFirePolice::playerHealth)
        .field("player", &pistolFirePolice::player)
        .field("firingBool", &pistolFirePolice::firingBool)
        .field("pistolFire", &pistolFirePolice::pistolFire)
        .field("bloodPrefab", &pistolFirePolice::bloodPrefab)
        .field("distance", &pistolFirePolice::distance)
        .field("stopFire", &pistolFirePolice::stopFire)
        .op("EnemyFire", &pistolFirePolice::EnemyFire)
        .op("Firing", &pistolFirePolice::Firing)
        .op("AgainFire", &pistolFirePolice::AgainFire)
        .needsTagged("HealthBar", "PlayerHealthbar", "its hits lower the player's health bar")
        .statics("startFiring", &pistolFirePolice::startFiring, false);
}

void pistolFirePolice::start() {
    anim = gameObject().getComponentInParent<Animator>();
    playerHealth = findWithTag("HealthBar");
    player = findWithTag("Player");
    firingBool = true;
    // Clears the flag for every shooter, including those that are already running.
    startFiring = false;
    // Where farEnemyHoldsFire applies, the shooter stays silent for as long as this is true, and
    // this class never clears it.
    stopFire = true;
}

bool pistolFirePolice::holdFire() const {
    return GameManager::GameOver || GameManager::GamePaused || !player;
}

void pistolFirePolice::update() {
    // Comes first because holdFire also covers a missing player, whose position is read further
    // down.
    if (holdFire()) {
        cancelInvoke(&pistolFirePolice::Firing);
        return;
    }
    // Returns before the aiming code as well, so a shooter held by this rule does not turn towards
    // the player from here.
    if (missionRules().farEnemyHoldsFire && stopFire) {
        cancelInvoke(&pistolFirePolice::Firing);
        return;
    }
    if (startFiring) {
        EnemyFire();
        return;
    }
    // Shooting is off: the repeater goes, and the character keeps facing the player.
    cancelInvoke(&pistolFirePolice::Firing);
    const Vector3 target = player->transform().position();
    transform().root().lookAt(target + Vector3::up() * 0.5f);
    bulletPoint->transform().lookAt(target + Vector3::up() * 2.0f);
}

void pistolFirePolice::EnemyFire() {
    if (!startFiring) return;
    // Update calls this on each frame while firing is on; without the check, every frame would ask
    // for another repeater. The first shot comes one full interval after the start.
    if (!isInvoking(&pistolFirePolice::Firing))
        invokeRepeating(&pistolFirePolice::Firing, kShotEvery, kShotEvery);
    const Vector3 target = player->transform().position();
    transform().root().lookAt(target);
    bulletPoint->transform().lookAt(target);
    anim->setBool("Fire", true);
}

void pistolFirePolice::Firing() {
    // A shot that falls due checks for itself: never at a removed player, a lost or paused run.
    if (holdFire()) {
        cancelInvoke(&pistolFirePolice::Firing);
        return;
    }
    Transform& root = transform().root();
    Transform& muzzle = bulletPoint->transform();
    const Vector3 target = player->transform().position();
    root.lookAt(target);
    muzzle.lookAt(target + Vector3::up() * 2.0f);
    // The aim above is refreshed even while the latch is closed; only the shot is skipped.
    if (!firingBool) return;
    distance = Vector3::distance(target, root.position());
    // Switching off takes effect after this shot: at 45 units the flag goes false, the shot below
    // is still fired, and the next update cancels the repeater. At exactly 40 units firing goes
    // on.
    startFiring = distance <= kKeepFiringDistance;
    playOnOwnSource(*this, pistolFire);
    const Vector3 origin = muzzle.position();
    // Passing the root excludes the whole character, not just the gun, from the hits.
    const auto hit = shotHit(root, origin, muzzle.forward(), kRange);
    if (!hit) return;  // a miss into the open leaves the latch open
    GameObject& shot = instantiate(bullet, origin, muzzle.rotation());
    const Vector3 toHit = hit->point - origin;
    const Vector3 velocity =
        toHit.magnitude() <= 0.00001f ? Vector3::zero() : toHit.normalized() * kBulletSpeed;
    if (auto* body = shot.getComponent<Rigidbody>()) body->setVelocity(velocity);
    // Damage follows from the ray at once and does not wait for the bullet object to reach the
    // player.
    if (hit->collider && hit->collider->compareTag("Player")) {
        playerHealth->requireComponent<PlayerHealthbar>().DecreasingHealth();
        if (bloodPrefab) {
            GameObject& blood = instantiate(bloodPrefab, hit->point, hit->collider->transform().rotation());
            destroy(blood, 1.5f);
        }
    }
    firingBool = false;
    invoke(&pistolFirePolice::AgainFire, 1.0f);
}

void pistolFirePolice::AgainFire() {
    firingBool = true;
}

}  // namespace game
