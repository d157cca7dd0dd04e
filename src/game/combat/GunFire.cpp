#include "game/combat/GunFire.h"

#include <string>

#include "game/camera/TPCamera.h"
#include "game/combat/EnemyAI.h"
#include "game/combat/ShotRay.h"
#include "game/common/MissionRules.h"
#include "game/common/SoundEffects.h"
#include "game/flow/GameManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/PedestrianTargets.h"
#include "game/missions/VehicleMissions.h"
#include "kits/people/Pedestrian.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Reticle.h"

namespace game {

using namespace platform;

namespace {

// What one shot of the player's gun takes off a passer-by.
constexpr int32_t kPedestrianShotDamage = 10;

// Tags the camera lock takes hold of. "Barrel" is left out: a shot damages it, but the camera does
// not lock on it.
bool lockable(const GameObject& o) {
    return o.compareTag("Human") || o.compareTag("Human2") || o.compareTag("Target") ||
           o.compareTag("OpponentCar");
}

}  // namespace

void GunFire::reflect(Reflect<GunFire>& r) {
    r.field("firingPoint", &GunFire::firingPoint)
        .field("anim", &GunFire::anim)
        .field("bulletPrefab", &GunFire::bulletPrefab)
        .field("relaodNumber", &GunFire::relaodNumber)
        .field("startFire", &GunFire::startFire)
        .field("startShooting", &GunFire::startShooting)
        .field("gunSounds", &GunFire::gunSounds)
        .field("gunSelect", &GunFire::gunSelect)
        .field("gunTiming", &GunFire::gunTiming)
        .field("reload", &GunFire::reload)
        .field("bullets", &GunFire::bullets)
        .field("ak47Mags", &GunFire::ak47Mags)
        .field("Bullets", &GunFire::Bullets)
        .field("MagsCount", &GunFire::MagsCount)
        .field("reloadTime", &GunFire::reloadTime)
        .field("bloodPrefab", &GunFire::bloodPrefab)
        .field("mainCameraPublic", &GunFire::mainCameraPublic)
        .op("AimingNow", &GunFire::AimingNow)
        .op("StopAiming", &GunFire::StopAiming)
        .op("PistolFire", &GunFire::PistolFire)
        .op("StartAK", &GunFire::StartAK)
        .op("StopAK", &GunFire::StopAK)
        .op("Fire", &GunFire::Fire)
        .op("ReloadNow", &GunFire::ReloadNow)
        .op("MoveBackReload", &GunFire::MoveBackReload)
        .op("StartRayCasting", &GunFire::StartRayCasting)
        .op("StartFiringAgain", &GunFire::StartFiringAgain)
        .statics("aiming", &GunFire::aiming, false);
}

void GunFire::start() {
    reload = false;
    startFire = true;
    aiming = false;
    startShooting = false;
    bullets = relaodNumber;
    const int32_t gun = keys::GunSelect.get();
    if (isGun(gun)) {
        // Entering a mission loads a fresh magazine when a spare one is left.
        if (keys::Mags(gun).get() >= 1) {
            keys::Mags(gun).add(-1);
            keys::BulletNumber(gun).set(refillCount(gun));
        }
        relaodNumber = keys::BulletNumber(gun).get();
        showCounts(gun);
    }
    keys::Gun.set(gunSelect);
    reloadTime = true;
    anim = gameObject().getComponentInParent<Animator>();
    setAnimBool("Shoot", false);
    const int32_t rate = keys::Gun.get();
    if (rate == 0)
        gunTiming = kSlowTiming;
    else if (rate == 1)
        gunTiming = kFastTiming;
    // This start step has cleared the aim: the camera must not stay locked or slowed by an aim of
    // the gun used before.
    releaseCamera();
}

void GunFire::update() {
    // A front end's crosshair shows while the gun in hand is aimed through the follow camera and
    // the mission runs: not in a pause, with time frozen, or once it is cleared or lost.
    const bool running = Time::timeScale() > 0.01f && !GameManager::GamePaused && !GameManager::GameOver &&
                         !GameManager::LevelCleared;
    if (aiming && running && mainCameraPublic && mainCameraPublic->activeInHierarchy()) {
        const auto* camera = mainCameraPublic->getComponent<TPCamera>();
        Reticle::aim(camera && camera->lockTarget);
    }
    // An unaimed gun neither fires nor reloads.
    if (!startShooting || !aiming) return;
    if (relaodNumber != 0) {
        Fire();
        return;
    }
    if (!reloadTime) return;
    const int32_t gun = keys::GunSelect.get();
    if (gun < 1 || gun > 3) return;
    if (keys::Mags(gun).get() > 0) {
        switchSound(false);
        ReloadNow();
    } else {
        switchSound(false);
        emptyGunClick();
    }
}

void GunFire::onEnable() {
    // Shown again while the player aims (a switch back to a gun used before): the lock goes on.
    if (aiming && !isInvoking(&GunFire::StartRayCasting))
        invokeRepeating(&GunFire::StartRayCasting, kLockEvery, kLockEvery);
}

void GunFire::onDisable() {
    // Switched away from: the trigger is let go, the aim's lock repeater stops, and a running
    // reload is dropped without billing a magazine.
    // (Only a held trigger has switched the source on; the pistol's stays as it is.)
    if (startShooting) switchSound(false);
    startShooting = false;
    cancelInvoke(&GunFire::StartRayCasting);
    if (reload) {
        cancelInvoke(&GunFire::MoveBackReload);
        reload = false;
        // Update, PistolFire and ReloadNow all refuse a reload while this is false, and the timer
        // that would have set it back has just been cancelled.
        reloadTime = true;
        reloadGun_ = -1;
        setAnimBool("Reload", false);
        showMagazineInHand(false);
    }
}

void GunFire::AimingNow() {
    TPCamera& camera = mainCameraPublic->requireComponent<TPCamera>();
    camera.xMouseSensitivity = kAimSensitivity;
    camera.yMouseSensitivity = kAimSensitivity;
    anim = gameObject().getComponentInParent<Animator>();
    aiming = true;
    if (!isInvoking(&GunFire::StartRayCasting))
        invokeRepeating(&GunFire::StartRayCasting, kLockEvery, kLockEvery);
    if (keys::GunSelect.get() == 0)
        setAimLayers(1.0f, 0.0f);
    else
        setAimLayers(0.0f, 1.0f);
}

// The lock repeater is not cancelled here. It keeps ticking, but StartRayCasting returns at once
// while aiming is false.
void GunFire::StopAiming() {
    releaseCamera();
    anim = gameObject().getComponentInParent<Animator>();
    setAimLayers(0.0f, 0.0f);
    aiming = false;
}

void GunFire::releaseCamera() {
    if (!mainCameraPublic) return;
    TPCamera& camera = mainCameraPublic->requireComponent<TPCamera>();
    camera.xMouseSensitivity = kFreeSensitivity;
    camera.yMouseSensitivity = kFreeSensitivity;
    camera.lockTarget = nullptr;
    camera.lockCamera = false;
}

// One call gives at most one shot. With an empty magazine the call starts a reload instead, and a
// further call is needed to fire afterwards.
void GunFire::PistolFire() {
    if (!aiming) return;
    if (relaodNumber != 0) {
        Fire();
        return;
    }
    if (!reloadTime) return;
    const int32_t spare = keys::Mags0.get();
    log(std::to_string(spare));
    log("reloadNumber" + std::to_string(relaodNumber));
    if (spare > 0) ReloadNow();
}

void GunFire::StartAK() {
    // A press during a reload is dropped, not remembered: the control has to be pressed again once
    // the reload is over.
    if (reload || !aiming) return;
    if (relaodNumber >= 1) switchSound(true);
    // Also with an empty magazine, so the per-frame step can reload or click.
    startShooting = true;
}

void GunFire::StopAK() {
    switchSound(false);
    startShooting = false;
}

// Fire and StartRayCasting both use this ray, so the camera locks on what a shot would hit. The
// root of the player's hierarchy is passed so that its own colliders can be skipped.
std::optional<RaycastHit> GunFire::castRay() const {
    const Transform& camera = mainCameraPublic->transform();
    return shotHit(transform().root(), camera.position(), camera.forward(), kRange);
}

// The ray and its damage come first, then the bullet is counted and the latch closed, and only
// then does the visible projectile appear. Neither a missing bullet template nor a missing muzzle
// therefore stops a shot from counting.
void GunFire::Fire() {
    // (A shot also needs a bullet: its callers check, a direct call never counts below 0.)
    if (reload || !aiming || !startFire || relaodNumber <= 0) return;
    setAnimBool("Shoot", true);
    const Transform& camera = mainCameraPublic->transform();
    const std::optional<RaycastHit> hit = castRay();
    const Vector3 aimPoint = hit ? hit->point : camera.position() + camera.forward() * kRange;
    if (hit) {
        // Whatever the hit does to its object, this shot is spent below.
        try {
            routeHit(*hit);
        } catch (const MissingReference& e) {
            log(std::string("GunFire: the hit stopped: ") + e.what());
        }
    }
    --relaodNumber;
    startFire = false;
    showCounts(keys::GunSelect.get());
    GameObject* shot = nullptr;
    if (bulletPrefab && firingPoint)
        shot = &instantiate(bulletPrefab, firingPoint->transform().position(),
                            firingPoint->transform().rotation());
    // Only the pistol plays a clip per shot. The other guns sound through the audio source that
    // StartAK switches on.
    if (keys::GunSelect.get() == 0 && !gunSounds.empty() && gunSounds[0]) {
        if (auto* source = getComponent<AudioSource>()) source->playOneShot(gunSounds[0]);
    }
    if (shot) {
        // The direction runs from the muzzle to the aim point, not along the camera's view, so the
        // projectile meets the point the ray found. If the two points practically coincide there
        // is no direction to normalize, and the velocity is zero.
        const Vector3 toAim = aimPoint - shot->transform().position();
        const Vector3 velocity =
            toAim.magnitude() <= 0.00001f ? Vector3::zero() : toAim.normalized() * kBulletSpeed;
        if (auto* body = shot->getComponent<Rigidbody>()) body->setVelocity(velocity);
    }
    // At a gunTiming of 0.2 this allows about five shots a second, so 30 bullets last at least 5.8
    // seconds: 29 gaps after the first shot.
    invoke(&GunFire::StartFiringAgain, gunTiming);
}

void GunFire::routeHit(const RaycastHit& hit) {
    if (!hit.collider) return;
    GameObject& object = hit.collider->gameObject();
    if (object.compareTag("Human")) {
        if (auto* person = object.getComponent<kits::Pedestrian>()) {
            person->Damage(kPedestrianShotDamage);
            placeBlood(object, object.transform().position());
            Reticle::hit();
        }
    } else if (object.compareTag("Human2") || object.compareTag("Target")) {
        if (missionRules().shotsHitEnemies && object.name() != "BossLevel12") {
            if (auto* enemy = object.getComponent<EnemyAI>()) {
                enemy->DecreasingHealth();
                placeBlood(object, hit.point);
                Reticle::hit();
            }
        } else if (auto* person = object.getComponent<MovingOnTerrain>()) {
            person->DecreaseHealth();
            placeBlood(object, object.transform().position());
            Reticle::hit();
        }
    } else if (object.compareTag("Barrel")) {
        if (auto* barrel = object.getComponent<DestroyingBuilding>()) {
            barrel->DestroyBarrels();
            Reticle::hit();
        }
    } else if (object.compareTag("OpponentCar")) {
        if (auto* car = object.getComponentInParent<DestroyCar>()) {
            car->DecreaseCarHealth();
            Reticle::hit();
        }
    }
}

void GunFire::placeBlood(const GameObject& hitObject, const Vector3& at) {
    if (!bloodPrefab) return;
    GameObject& blood = instantiate(bloodPrefab, at, hitObject.transform().rotation());
    destroy(blood, kBloodLifetime);
}

void GunFire::StartFiringAgain() {
    setAnimBool("Shoot", false);
    startFire = true;
}

void GunFire::ReloadNow() {
    // A reload needs the gun in hand, a magazine that is not full, no reload running and a spare
    // magazine of the selected gun to bill (the reload control calls this directly).
    const int32_t gun = keys::GunSelect.get();
    if (!isActiveAndEnabled() || reload || !reloadTime || relaodNumber >= bullets || !isGun(gun) ||
        keys::Mags(gun).get() <= 0)
        return;
    reload = true;
    reloadTime = false;
    reloadGun_ = gun;
    if (startShooting) switchSound(false);
    setAimLayers(0.0f, 1.0f);
    log("ReloadingTime");
    setAnimBool("Reload", true);
    showMagazineInHand(true);
    invoke(&GunFire::MoveBackReload, kReloadTime);
}

void GunFire::MoveBackReload() {
    const int32_t gun = reloadGun_ >= 0 ? reloadGun_ : keys::GunSelect.get();
    reloadGun_ = -1;
    relaodNumber = bullets;
    reload = false;
    setAnimBool("Reload", false);
    reloadTime = true;
    showMagazineInHand(false);
    if (gun == 0) setAimLayers(1.0f, 0.0f);
    if (!isGun(gun)) return;
    // Reloads start only with a spare magazine; the count never goes below 0.
    if (keys::Mags(gun).get() > 0) keys::Mags(gun).add(-1);
    showCounts(gun);
}

void GunFire::StartRayCasting() {
    if (!aiming || !mainCameraPublic || !mainCameraPublic->activeInHierarchy()) return;
    const std::optional<RaycastHit> hit = castRay();
    if (!hit || !hit->collider) return;  // into the sky: the lock stays as it was
    TPCamera& camera = mainCameraPublic->requireComponent<TPCamera>();
    GameObject& object = hit->collider->gameObject();
    if (lockable(object)) {
        camera.lockTarget = &object;
        camera.lockCamera = true;
    } else {
        camera.lockTarget = nullptr;
        camera.lockCamera = false;
    }
}

void GunFire::setAimLayers(float pistol, float longGun) {
    if (!anim) return;
    anim->setLayerWeight(kPistolLayer, pistol);
    anim->setLayerWeight(kLongGunLayer, longGun);
}

void GunFire::setAnimBool(const char* name, bool value) {
    if (anim) anim->setBool(name, value);
}

// Entry 0 is the magazine shown normally and entry 1 the one shown during a reload. Short lists
// and empty entries are skipped.
void GunFire::showMagazineInHand(bool inHand) {
    if (ak47Mags.size() > 0 && ak47Mags[0]) ak47Mags[0]->setActive(!inHand);
    if (ak47Mags.size() > 1 && ak47Mags[1]) ak47Mags[1]->setActive(inHand);
}

void GunFire::switchSound(bool on) {
    if (auto* source = getComponent<AudioSource>()) source->setEnabled(on);
}

void GunFire::showCounts(int32_t gun) {
    if (!isGun(gun)) return;
    if (Bullets) Bullets->text = std::to_string(relaodNumber);
    if (MagsCount) MagsCount->text = std::to_string(keys::Mags(gun).get());
}

void GunFire::emptyGunClick() {
    GameObject* camera = findWithTag("MainCamera");
    if (auto* sounds = camera ? camera->getComponent<SoundEffects>() : nullptr) sounds->EmptyGun();
}

}  // namespace game
