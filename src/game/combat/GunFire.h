#pragma once
// GunFire: one of the player's four guns (pistol, AK-47, MP5, RPG), a model under the player
// character. It aims (the follow camera's sensitivity and target lock), fires, counts the bullets
// of the loaded magazine and the spare magazines in the progress keys, and reloads.
//
// A shot is decided at once by a ray from the follow camera along its view, 2000 units long; the
// ray passes through trigger volumes and the player's own colliders. What it hits first takes the
// damage, routed by its tag (see routeHit); the bullet that flies from the muzzle is only a
// visual projectile aimed at the hit point (on a miss, at the far end of the ray). Every shot
// spends a bullet and closes the fire latch for `gunTiming`, whatever it hit. Firing, the trigger
// and reloading all need the player to aim.
//
// A reload (an empty magazine with the fire control, or the reload control with a magazine that
// is not full) takes 4 s and bills the spare magazine of the gun that was selected when it began; a
// gun switched away from (its model hidden) in the middle of a reload drops the reload: it bills
// nothing and stays empty, ready to reload again.
#include <optional>
#include <vector>

#include "game/common/Guns.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Text.h"

namespace game {

class GunFire : public platform::Behaviour {
  public:
    static constexpr float kRange = 2000.0f;
    static constexpr float kBulletSpeed = 200.0f;
    static constexpr float kReloadTime = 4.0f;
    static constexpr float kLockEvery = 0.01f;
    static constexpr float kBloodLifetime = 3.0f;
    static constexpr float kAimSensitivity = 1.3f;
    static constexpr float kFreeSensitivity = 7.0f;
    static constexpr float kSlowTiming = 0.6f;  // "Gun" 0
    static constexpr float kFastTiming = 0.2f;  // "Gun" 1
    static constexpr int32_t kPistolRefill = kGuns[0].refill;
    static constexpr int32_t kLongGunRefill = kGuns[1].refill;
    static constexpr int kPistolLayer = kGuns[0].aimLayer;
    static constexpr int kLongGunLayer = kGuns[1].aimLayer;

    platform::Ref<platform::GameObject> firingPoint;
    platform::Ref<platform::Animator> anim;
    platform::Template bulletPrefab;
    int32_t relaodNumber = 0;
    bool startFire = false;
    static inline bool aiming = false;
    bool startShooting = false;
    std::vector<platform::Ref<platform::AudioClip>> gunSounds;
    int32_t gunSelect = 0;
    float gunTiming = 0.0f;
    bool reload = false;
    int32_t bullets = 0;
    std::vector<platform::Ref<platform::GameObject>> ak47Mags;
    platform::Ref<platform::Text> Bullets;
    platform::Ref<platform::Text> MagsCount;
    bool reloadTime = false;
    platform::Template bloodPrefab;
    platform::Ref<platform::GameObject> mainCameraPublic;

    static void reflect(platform::Reflect<GunFire>& r);

    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

    void AimingNow();
    void StopAiming();
    void PistolFire();
    void StartAK();
    void StopAK();
    void Fire();
    void ReloadNow();
    void MoveBackReload();
    void StartRayCasting();
    void StartFiringAgain();

    // The first collider along the gun's ray from the follow camera, or nothing.
    std::optional<platform::RaycastHit> castRay() const;
    // The damage of one shot on what the ray hit (no effect for an untagged or unknown object).
    void routeHit(const platform::RaycastHit& hit);

    // Bullets a magazine taken at the start step holds, by gun number.
    static int32_t refillCount(int32_t gun) {
        return isGun(gun) ? kGuns[static_cast<size_t>(gun)].refill : kLongGunRefill;
    }

  private:
    // The gun whose spare magazine the running reload bills (fixed when it began).
    int32_t reloadGun_ = -1;

    // The camera's sensitivities to `sensitivity` and its lock off, as when aiming stops.
    void releaseCamera();
    void setAimLayers(float pistol, float longGun);
    void setAnimBool(const char* name, bool value);
    void showMagazineInHand(bool inHand);
    void switchSound(bool on);
    // `Bullets` shows relaodNumber and `MagsCount` the spare magazines of `gun` (0..3).
    void showCounts(int32_t gun);
    void emptyGunClick();
    void placeBlood(const platform::GameObject& hitObject, const platform::Vector3& at);
};

}  // namespace game
