// The player's gun: the mission-entry magazines, nothing while not aiming, a miss that still
// spends a bullet, the fire rates held, the 4 s reload billed to the gun that reloads (and dropped
// by a switch), the empty gun, the routing of a hit by tag and scene, the target lock, the
// camera's sensitivities, and a passer-by shot to death once.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/MissionWorld.h"
#include "game/camera/TPCamera.h"
#include "game/combat/EnemyAI.h"
#include "game/combat/GunFire.h"
#include "game/combat/GunSelect.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/CashPickups.h"
#include "game/missions/PedestrianTargets.h"
#include "game/missions/VehicleMissions.h"
#include "kits/people/Pedestrian.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"

using namespace platform;
using game::GunFire;
using game::TPCamera;
using mission_support::MissionWorld;
namespace keys = game::keys;

namespace {

// A person tagged "Target" who carries both a mission target's and an enemy's health, so a test
// sees which of the two a hit took.
std::string target(const std::string& name) {
    // Both health components sit on one object with different start values, 200 and 100, so a
    // single shot shows which one was charged. The capsule has radius 0.4 around z = 15, which
    // puts its near face at z = 14.6 on the line of sight. The object starts inactive so that it
    // blocks nothing until show() switches it on.
    return "  - name: " + name + R"(
    tag: Target
    active: false
    position: [0, 0, 15]
    components:
      - CapsuleCollider: {center: [0, 1, 0], height: 2, radius: 0.4}
      - Animator: {controller: person}
      - MovingOnTerrain: {standing: true, healthCounter: 200, gameObjectRagd: Ragdoll, runPoint: Flee}
      - EnemyAI: {healthBar: 100, damage: 25, gameObjectRagd: Ragdoll}
)";
}

// The camera stands behind the player and looks along +z through the player's own body; each
// test switches on the one thing the ray is to meet, 20 units ahead.
std::string gunScene(const std::string& scene) {
    // The scene's name is a parameter because the same hit is routed differently from one mission
    // to the next. The pistol is active from the start and the AK-47 is not, so the rifle's start
    // step waits for its first activation. Zone is a trigger at z = 8 that stays switched on: the
    // ray has to pass through it, as through the player's own capsule, to reach anything at z = 12
    // or z = 15.
    return "scene: " + scene + R"(
objects:
  - name: Main Camera
    tag: MainCamera
    position: [0, 1.5, -5]
    components: [Camera: {}, TPCamera: {}, AudioSource: {playOnAwake: false}, SoundEffects: {emptyGun: click}]
  - name: Player
    tag: Player
    components:
      - CapsuleCollider: {center: [0, 1, 0], height: 2, radius: 0.5}
      - Animator: {controller: player}
      - GunSelect: {guns: [Player/Pistol, Player/Ak47], aimingOptions: [AimPistol, AimAk], shootButtons: [FirePistol, FireAk], pistolImage: [NoPistol, Pistol], Ak47Image: [NoAk, Ak]}
    children:
      - name: Pistol
        components:
          - AudioSource: {playOnAwake: false}
          - GunFire: {firingPoint: Player/Pistol/Muzzle, bulletPrefab: Bullet, relaodNumber: 6, gunSounds: [shot], gunSelect: 0, ak47Mags: [Player/Pistol/Mag, Player/Pistol/HandMag], Bullets: Bullets, MagsCount: Mags, bloodPrefab: Blood, mainCameraPublic: Main Camera}
        children:
          - {name: Muzzle, position: [0.3, 1.4, 0.5]}
          - {name: Mag}
          - {name: HandMag, active: false}
      - name: Ak47
        active: false
        components:
          - AudioSource: {clip: shot, loop: true, enabled: false}
          - GunFire: {firingPoint: Player/Ak47/Muzzle, bulletPrefab: Bullet, relaodNumber: 30, gunSelect: 1, gunTiming: 0.5, ak47Mags: [Player/Ak47/Mag, Player/Ak47/HandMag], Bullets: Bullets, MagsCount: Mags, mainCameraPublic: Main Camera}
        children:
          - {name: Muzzle, position: [0.3, 1.4, 0.6]}
          - {name: Mag}
          - {name: HandMag, active: false}
  - {name: Flee, position: [30, 0, 40]}
  - {name: AimPistol}
  - {name: AimAk, active: false}
  - {name: FirePistol}
  - {name: FireAk, active: false}
  - {name: NoPistol}
  - {name: Pistol}
  - {name: NoAk}
  - {name: Ak}
  - {name: Bullets, components: [Text: {}]}
  - {name: Mags, components: [Text: {}]}
  - {name: Dropper, components: [InstantiateCash: {instantiateCash: Cash}]}
  - name: Walker
    tag: Human
    active: false
    position: [0, 0, 15]
    components:
      - CapsuleCollider: {center: [0, 1, 0], height: 2, radius: 0.4}
      - MissionPedestrian: {health: 100, ragdoll: Ragdoll}
  - name: Walker2
    tag: Human
    active: false
    position: [0, 0, 15]
    components: [CapsuleCollider: {center: [0, 1, 0], height: 2, radius: 0.4}]
)" + target("Target") +
           target("BossLevel12") + R"(  - name: Extra
    tag: Human2
    active: false
    position: [0, 0, 15]
    components: [CapsuleCollider: {center: [0, 1, 0], height: 2, radius: 0.4}, EnemyAI: {healthBar: 100, damage: 25}]
  - name: Barrel
    tag: Barrel
    active: false
    position: [0, 1.5, 15]
    components:
      - BoxCollider: {}
      - DestroyingBuilding: {blast: Barrel/Blast, thisArrow: Barrel/Arrow, buildingHealthImage: Barrel/Arrow, buildingDestroyed: Barrel/Arrow}
    children: [{name: Blast}, {name: Arrow}]
  - name: Car
    active: false
    position: [0, 0, 15]
    components: [DestroyCar: {damage: 10, health: 100}]
    children:
      - name: Door
        tag: OpponentCar
        position: [0, 1.5, 0]
        components: [BoxCollider: {size: [2, 1, 2]}]
  - name: Wall
    active: false
    position: [0, 1.5, 12]
    components: [BoxCollider: {size: [10, 10, 0.5]}]
  - name: Zone
    position: [0, 1.5, 8]
    components: [BoxCollider: {isTrigger: true, size: [10, 10, 1]}]
  - name: Ram
    tag: Vehicle
    position: [50, 0, 0]
    components: [BoxCollider: {}, Rigidbody: {isKinematic: true}]
templates:
  - name: Bullet
    tag: Bullet
    components: [Rigidbody: {useGravity: false}]
  - {name: Blood, tag: Blood}
  - {name: Ragdoll, tag: Ragdoll}
  - {name: Cash, tag: CashPickup}
)";
}

// Tests call load() themselves instead of having it in SetUp, because the guns read the stored
// keys in their start step: whatever a test stores must be in place before the scene comes up.
class GunTest : public ::testing::Test {
  protected:
    MissionWorld w;
    // Without stored bullets a gun starts empty: each starts with a full magazine here unless the
    // test stored its own.
    void load(const std::string& scene = "Level3") {
        // Has to come before loadYaml, and leaves a count alone that the test has already stored.
        for (int gun = 0; gun < 4; ++gun)
            if (!keys::BulletNumber(gun).present()) keys::BulletNumber(gun).set(GunFire::refillCount(gun));
        w.loadYaml(gunScene(scene));
        // Runs the start step of the active objects: the pistol takes its magazine here, the
        // hidden AK-47 does not yet.
        w.frames(1);
        // Remembers how many sounds have been played so far, so that plays() counts from the end
        // of load().
        base_ = engine::headlessAudio(w.world())->played().size();
    }
    GunFire& pistol() { return w.get<GunFire>("Player/Pistol"); }
    GunFire& ak() { return w.get<GunFire>("Player/Ak47"); }
    TPCamera& camera() { return w.get<TPCamera>("Main Camera"); }
    game::GunSelect& select() { return w.get<game::GunSelect>("Player"); }
    // The tagged templates are not counted: a test can expect 0 bullets before the first shot
    // although the Bullet template carries the same tag.
    size_t count(const std::string& tag) { return findAllWithTag(tag).size(); }
    size_t plays(const std::string& clip) {
        auto h = engine::headlessAudio(w.world())->clipsSince(base_, true);
        return static_cast<size_t>(std::count(h.begin(), h.end(), clip));
    }
    void show(const std::string& path) {
        w.at(path).setActive(true);
        w.frames(1);  // its start step
    }
    // The AK-47 selected and aimed (its first activation needs a fresh aim).
    GunFire& aimedAk() {
        // The order matters. The rifle's start step, run by the frame after its first activation,
        // clears the shared aiming flag, so AimingNow() called before that frame would be undone
        // and StartAK() would then refuse to shoot.
        select().Ak47Select();
        w.frames(1);
        ak().AimingNow();
        return ak();
    }
    std::string text(const std::string& path) { return w.get<Text>(path).text; }
    size_t base_ = 0;
};

// With a spare magazine the start step uses one up and fills the gun, whatever was left in it: 3
// spares and 2 stored bullets become 6 bullets and 2 spares. Without spares the stored count is
// kept, so 4 stays 4.
TEST(GunStart, EnteringAMissionTakesAFreshMagazineAndSetsTheFireRate) {
    struct Case {
        int32_t spare, stored;
        int32_t bullets, spareAfter;
    } cases[] = {{3, 2, 6, 2}, {1, 0, 6, 0}, {0, 6, 6, 0}, {0, 4, 4, 0}};
    for (const Case& c : cases) {
        // A new world for each row, so the pistol's start step runs again on that row's stored
        // values.
        MissionWorld fresh;
        // Written under the plain string and read back through keys::Mags0 further down, which
        // also ties the typed key to the name used in storage.
        Prefs::setInt("Mags0", c.spare);
        Prefs::setInt("BulletNumber0", c.stored);
        fresh.loadYaml(gunScene("Level3"));
        fresh.frames(1);
        GunFire& g = fresh.get<GunFire>("Player/Pistol");
        // relaodNumber is the live count in the gun, while bullets keeps the capacity from the
        // scene. In the last row they differ: 4 loaded of 6.
        EXPECT_EQ(g.relaodNumber, c.bullets) << c.spare << " spare, " << c.stored << " stored";
        EXPECT_EQ(keys::Mags0.get(), c.spareAfter);
        EXPECT_EQ(g.bullets, 6) << "the designer's capacity";
        EXPECT_EQ(fresh.get<Text>("Bullets").text, std::to_string(c.bullets));
        EXPECT_EQ(fresh.get<Text>("Mags").text, std::to_string(c.spareAfter));
        // The scene sets no rate for the pistol; the start step supplies 0.6 s.
        EXPECT_FLOAT_EQ(g.gunTiming, 0.6f);
        EXPECT_EQ(keys::Gun.get(), 0);
        EXPECT_TRUE(g.startFire);
        EXPECT_TRUE(g.reloadTime);
    }
}

// The stored GunSelect still names gun 1. If the pistol's start step went by it, Mags1 would drop
// from 2 to 1; instead the selection is back at 0 and Mags0 pays.
TEST_F(GunTest, TheLastMissionsChoiceIsNotReadByTheNextMissionsPistol) {
    keys::GunSelect.set(1);
    keys::Mags0.set(2);
    keys::Mags1.set(2);
    load();
    EXPECT_EQ(keys::GunSelect.get(), 0);
    EXPECT_EQ(keys::Mags0.get(), 1) << "the pistol took its own magazine";
    EXPECT_EQ(keys::Mags1.get(), 2);
    EXPECT_EQ(text("Mags"), "1");
}

// Two numbers are at work in a gun's start step. The magazine follows the stored GunSelect, and 7
// matches no gun, so the scene's 30 bullets stay and none of the 3 spares is taken. The fire rate
// follows "Gun", which reads 1 here and replaces the scene's 0.5 s.
TEST_F(GunTest, AGunSelectOutsideTheFourKeepsTheDesignersMagazine) {
    load();
    keys::GunSelect.set(7);
    keys::Mags1.set(3);
    show("Player/Ak47");
    EXPECT_EQ(ak().relaodNumber, 30);
    EXPECT_EQ(keys::Mags1.get(), 3);
    EXPECT_FLOAT_EQ(ak().gunTiming, 0.2f) << "\"Gun\" 1 is the fast rate";
    EXPECT_EQ(keys::Gun.get(), 1);
}

TEST_F(GunTest, NothingHappensWhileNotAiming) {
    load();
    pistol().PistolFire();
    w.frames(1);
    EXPECT_EQ(pistol().relaodNumber, 6);
    EXPECT_EQ(count("Bullet"), 0u);
    // Empty with a spare magazine: still no reload without aiming.
    pistol().relaodNumber = 0;
    // A spare is stored so that its absence cannot be the reason for the missing reload.
    keys::Mags0.set(2);
    pistol().PistolFire();
    EXPECT_FALSE(pistol().reload);
    EXPECT_FALSE(w.logged("ReloadingTime"));
    select().Ak47Select();
    w.frames(1);
    // The rifle is selected and started but not aimed, so the trigger does not even latch.
    ak().StartAK();
    EXPECT_FALSE(ak().startShooting);
}

TEST_F(GunTest, AimingSlowsTheCameraAndStoppingFreesIt) {
    load();
    camera().lockCamera = true;
    // Any object will do as the lock here; what counts is that StopAiming() lets go of it.
    camera().lockTarget = &w.at("Wall");
    pistol().AimingNow();
    EXPECT_FLOAT_EQ(camera().xMouseSensitivity, 1.3f);
    EXPECT_FLOAT_EQ(camera().yMouseSensitivity, 1.3f);
    EXPECT_TRUE(GunFire::aiming);
    // Layer 3 carries the aiming pose and layer 4 the reload. Aiming raises the first and keeps
    // the second at 0; lowering the gun sets both to 0.
    EXPECT_FLOAT_EQ(w.get<Animator>("Player").getLayerWeight(3), 1.0f);
    EXPECT_FLOAT_EQ(w.get<Animator>("Player").getLayerWeight(4), 0.0f);
    // Aiming again (also after lowering the gun) starts no second lock repeater.
    const size_t pending = w->pendingTimedCalls();
    pistol().AimingNow();
    pistol().StopAiming();
    pistol().AimingNow();
    EXPECT_EQ(w->pendingTimedCalls(), pending);
    EXPECT_TRUE(pistol().isInvoking(&GunFire::StartRayCasting));
    pistol().StopAiming();
    EXPECT_FLOAT_EQ(camera().xMouseSensitivity, 7.0f);
    EXPECT_FLOAT_EQ(camera().yMouseSensitivity, 7.0f);
    EXPECT_FALSE(camera().lockCamera);
    EXPECT_FALSE(camera().lockTarget);
    EXPECT_FALSE(GunFire::aiming);
    EXPECT_FLOAT_EQ(w.get<Animator>("Player").getLayerWeight(3), 0.0f);
    EXPECT_FLOAT_EQ(w.get<Animator>("Player").getLayerWeight(4), 0.0f);
}

// The shot counts as a miss although Zone and the player's own capsule lie on the ray, so neither
// may register as a hit.
TEST_F(GunTest, AMissSpendsABulletAndSendsTheProjectileAlongTheView) {
    load();
    pistol().AimingNow();
    pistol().PistolFire();
    EXPECT_EQ(pistol().relaodNumber, 5);
    EXPECT_FALSE(pistol().startFire);
    EXPECT_TRUE(w.get<Animator>("Player").getBool("Shoot"));
    EXPECT_EQ(text("Bullets"), "5");
    ASSERT_EQ(count("Bullet"), 1u);
    GameObject& shot = *findWithTag("Bullet");
    const Vector3 v = shot.getComponent<Rigidbody>()->velocity();
    // The speed is fixed at 200; the target point sets just the direction.
    EXPECT_NEAR(v.magnitude(), 200.0f, 0.01f);
    // Toward the camera's position + forward x 2000, not toward the world origin.
    const Vector3 expected = (Vector3(0, 1.5f, 1995) - Vector3(0.3f, 1.4f, 0.5f)).normalized() * 200.0f;
    // The muzzle is 0.3 to the side, so the expected x is about -0.3 / 1994.5 x 200 = -0.03. The
    // tolerance of 0.01 is tight enough to notice a bullet that ignores this offset.
    EXPECT_NEAR(v.x, expected.x, 0.01f);
    EXPECT_NEAR(v.z, expected.z, 0.01f);
    w.frames(1);
    EXPECT_EQ(plays("shot"), 1u);
    // The latch: no second shot until 0.6 s have passed.
    pistol().PistolFire();
    EXPECT_EQ(pistol().relaodNumber, 5);
    // One frame and 0.55 s are still short of 0.6 s, so the shot is refused and no bullet is
    // spent. The further 0.1 s passes the limit, which also clears the "Shoot" flag.
    w.seconds(0.55f);
    pistol().PistolFire();
    EXPECT_EQ(pistol().relaodNumber, 5);
    w.seconds(0.1f);
    EXPECT_FALSE(w.get<Animator>("Player").getBool("Shoot"));
    pistol().PistolFire();
    EXPECT_EQ(pistol().relaodNumber, 4);
}

// Five shots in the first second also confirm the 0.2 s rate from the start step: at the scene's
// 0.5 s there would be far fewer.
TEST_F(GunTest, AHeldTriggerFiresOncePerGunTiming) {
    load();
    GunFire& gun = aimedAk();
    gun.StartAK();
    // The rifle's looping shot sound is switched through the source's enabled flag, on with the
    // trigger and off with its release.
    EXPECT_TRUE(w.get<AudioSource>("Player/Ak47").enabled());
    w.seconds(1.0f);
    // Shots at 0, 0.2, 0.4, 0.6 and 0.8 s.
    EXPECT_EQ(30 - gun.relaodNumber, 5);
    gun.StopAK();
    EXPECT_FALSE(w.get<AudioSource>("Player/Ak47").enabled());
    w.seconds(1.0f);
    EXPECT_EQ(30 - gun.relaodNumber, 5);
}

TEST_F(GunTest, AnEmptiedAutomaticGunReloadsAtOnceAndBillsItsOwnMagazine) {
    keys::Mags1.set(3);
    load();
    GunFire& gun = aimedAk();
    EXPECT_EQ(keys::Mags1.get(), 2) << "the start step took one";
    // One round is left so that the first shot of the held trigger empties the gun and the reload
    // follows without another press.
    gun.relaodNumber = 1;
    gun.StartAK();
    w.frames(2);
    EXPECT_EQ(gun.relaodNumber, 0);
    EXPECT_TRUE(gun.reload);
    EXPECT_FALSE(gun.reloadTime);
    EXPECT_TRUE(w.logged("ReloadingTime"));
    EXPECT_TRUE(w.get<Animator>("Player").getBool("Reload"));
    // The two entries of ak47Mags swap for the length of the reload: the magazine in the gun is
    // hidden and the one in the hand is shown, until both are put back at the end.
    EXPECT_FALSE(w.at("Player/Ak47/Mag").activeSelf());
    EXPECT_TRUE(w.at("Player/Ak47/HandMag").activeSelf());
    // Neither the trigger nor a shot works during the reload.
    gun.StopAK();
    // The trigger is released first, so a true startShooting afterwards could come just from the
    // new press.
    gun.StartAK();
    EXPECT_FALSE(gun.startShooting);
    gun.Fire();
    EXPECT_EQ(gun.relaodNumber, 0);
    // The player picks the MP5 number meanwhile (without switching models): the AK-47 pays.
    keys::GunSelect.set(2);
    keys::Mags2.set(5);
    // Taken on either side of the 4 s mark: at 3.95 s the gun is still reloading, 0.1 s later it
    // holds 30 again and Mags1 has gone from 2 to 1.
    w.seconds(3.95f);
    EXPECT_TRUE(gun.reload);
    w.seconds(0.1f);
    EXPECT_FALSE(gun.reload);
    EXPECT_EQ(gun.relaodNumber, 30);
    EXPECT_EQ(keys::Mags1.get(), 1);
    EXPECT_EQ(keys::Mags2.get(), 5);
    EXPECT_EQ(text("Bullets"), "30");
    EXPECT_EQ(text("Mags"), "1");
    EXPECT_TRUE(w.at("Player/Ak47/Mag").activeSelf());
    EXPECT_FALSE(w.at("Player/Ak47/HandMag").activeSelf());
}

TEST_F(GunTest, AnEmptyGunWithoutSparesOnlyClicksOncePerThreeSeconds) {
    load();
    GunFire& gun = aimedAk();
    // No spares were stored, so there is nothing to reload from and the trigger leads to the click
    // instead.
    gun.relaodNumber = 0;
    gun.StartAK();
    EXPECT_FALSE(w.get<AudioSource>("Player/Ak47").enabled()) << "no sound with an empty magazine";
    // With a click at 0 s and another 3 s later, the next would be due at 6 s, past the end of
    // this wait.
    w.seconds(5.0f);
    EXPECT_FALSE(gun.reload);
    EXPECT_EQ(keys::Mags1.get(), 0);
    EXPECT_EQ(plays("click"), 2u) << "at 0 s and 3 s";
}

TEST_F(GunTest, ThePistolReloadsFromItsSpareMagazineAndLogsTheCounts) {
    keys::Mags0.set(1);
    load();
    // The one spare went into the gun at the start step, which leaves none for the first attempt
    // below.
    EXPECT_EQ(keys::Mags0.get(), 0);
    pistol().AimingNow();
    pistol().relaodNumber = 0;
    pistol().PistolFire();
    EXPECT_FALSE(pistol().reload) << "no spare magazine";
    EXPECT_TRUE(w.logged("reloadNumber0"));
    keys::Mags0.set(1);
    // With a spare in stock, pulling the trigger on an empty pistol starts the reload instead of a
    // shot.
    pistol().PistolFire();
    EXPECT_TRUE(pistol().reload);
    EXPECT_FLOAT_EQ(w.get<Animator>("Player").getLayerWeight(4), 1.0f);
    w.seconds(4.05f);
    EXPECT_EQ(pistol().relaodNumber, 6);
    EXPECT_EQ(keys::Mags0.get(), 0);
    // The aim was held throughout, so the weights go back to the aiming pose rather than to 0.
    EXPECT_FLOAT_EQ(w.get<Animator>("Player").getLayerWeight(3), 1.0f);
    EXPECT_FLOAT_EQ(w.get<Animator>("Player").getLayerWeight(4), 0.0f);
}

// No test step here aims: unlike the trigger, the reload control works with the gun lowered.
TEST_F(GunTest, TheReloadControlReloadsOnlyAGunInHandThatIsNotFull) {
    keys::Mags0.set(3);
    keys::Mags1.set(3);
    load();
    ASSERT_EQ(keys::Mags0.get(), 2);
    pistol().ReloadNow();
    EXPECT_FALSE(pistol().reload) << "a full magazine";
    // Mags1 holds 3, so a lack of spares is not what stops the rifle.
    ak().ReloadNow();
    EXPECT_FALSE(ak().reload) << "a hidden gun";
    pistol().relaodNumber = 2;
    pistol().ReloadNow();
    EXPECT_TRUE(pistol().reload);
    // The bill below tells whether this request counted: spares go from 2 to 1, not to 0.
    pistol().ReloadNow();  // a second request while it runs
    w.seconds(4.05f);
    // The gun is filled to its capacity, not topped up by a magazine: the 2 rounds still in it are
    // lost, and the count is 6, not 8.
    EXPECT_EQ(pistol().relaodNumber, 6);
    EXPECT_EQ(keys::Mags0.get(), 1) << "one magazine billed";
    EXPECT_EQ(keys::Mags1.get(), 3);
    keys::Mags0.set(0);
    pistol().relaodNumber = 1;
    pistol().ReloadNow();
    EXPECT_FALSE(pistol().reload) << "no spare magazine";
}

// The bullets and the bill both belong to the end of the 4 s, so a reload cut short costs nothing
// and gives nothing. Its flags and the animator's "Reload" must be reset as well, or the pistol
// would come back unable to reload.
TEST_F(GunTest, SwitchingGunsMidReloadDropsTheReload) {
    keys::Mags0.set(3);
    load();
    pistol().AimingNow();
    pistol().relaodNumber = 0;
    pistol().PistolFire();
    ASSERT_TRUE(pistol().reload);
    select().Ak47Select();
    // Longer than the 4 s reload, so a timer that had survived the switch would have fired by now.
    w.seconds(5.0f);
    EXPECT_FALSE(pistol().reload);
    EXPECT_TRUE(pistol().reloadTime);
    EXPECT_EQ(pistol().relaodNumber, 0);
    EXPECT_EQ(keys::Mags0.get(), 2) << "nothing billed";
    EXPECT_FALSE(w.get<Animator>("Player").getBool("Reload"));
    select().PistolSelect();
    w.frames(1);
    // Needed again because the rifle's first activation cleared the aim.
    pistol().AimingNow();
    pistol().PistolFire();
    EXPECT_TRUE(pistol().reload) << "ready to reload again";
}

// The aiming flag is static and thus shared by the guns. A start step clears it, and it runs once
// per gun: the first switch to the rifle drops the aim, while the later switch back to the pistol
// keeps it.
TEST_F(GunTest, TheFirstActivationOfAGunClearsTheAimAndFreesTheCamera) {
    load();
    pistol().AimingNow();
    camera().lockCamera = true;
    select().Ak47Select();
    w.frames(1);
    EXPECT_FALSE(GunFire::aiming);
    EXPECT_FALSE(camera().lockCamera);
    EXPECT_FLOAT_EQ(camera().xMouseSensitivity, 7.0f);
    ak().StartAK();
    EXPECT_FALSE(ak().startShooting);
    // Back to the pistol, already started: the aim holds, the lock goes on and it fires at once.
    ak().AimingNow();
    select().PistolSelect();
    w.frames(1);
    EXPECT_TRUE(GunFire::aiming);
    // Each gun has its own lock repeater. The hidden gun's must stop and the shown gun's must run,
    // or two would work on the same camera.
    EXPECT_FALSE(ak().isInvoking(&GunFire::StartRayCasting));
    EXPECT_TRUE(pistol().isInvoking(&GunFire::StartRayCasting));
    pistol().PistolFire();
    EXPECT_EQ(pistol().relaodNumber, 5);
}

// ---- What a hit does ----

struct RouteCase {
    // Picks the routing rules: the tests load the same objects under another mission's name.
    const char* scene;
    const char* target;
    // Runs right after the shot, without a frame in between, so the damage has to be applied
    // within PistolFire() itself.
    std::function<void(MissionWorld&)> check;
    bool blood;
    // False means the blood appears at the target's own position, z = 15; true means where the ray
    // met the capsule, z = 14.6. The default leaves the rows without blood short.
    bool bloodAtHitPoint = false;
};

// Inherits the fixture, so the rows use the same load() and show() as the single tests.
class GunRouteTest : public GunTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(GunRouteTest, AHitIsRoutedByTagAndScene) {
    const RouteCase& c = GetParam();
    load(c.scene);
    // Must precede the shot: the target is inactive until now, and the frame in show() gives it
    // its start step.
    show(c.target);
    pistol().AimingNow();
    pistol().PistolFire();
    EXPECT_EQ(pistol().relaodNumber, 5) << "every shot is spent";
    c.check(w);
    EXPECT_EQ(count("Blood"), c.blood ? 1u : 0u);
    if (c.blood) {
        const float z = findWithTag("Blood")->transform().position().z;
        // The two places are 0.4 apart, so a tolerance of 0.05 tells them apart.
        EXPECT_NEAR(z, c.bloodAtHitPoint ? 14.6f : 15.0f, 0.05f);
        // Just past the 3 s the blood lasts.
        w.seconds(3.05f);
        EXPECT_EQ(count("Blood"), 0u) << "gone 3 s later";
    }
}

float health(MissionWorld& w, const char* path) {
    return w.get<game::EnemyAI>(path).healthBar;
}
int32_t counter(MissionWorld& w, const char* path) {
    return w.get<game::MovingOnTerrain>(path).healthCounter;
}

// Rows come in pairs where the rule depends on more than the tag. "Human" loses 10 health if it
// has a pedestrian component and is ignored without one; "Human2" is hurt in Level14 and not in
// Level3. The car is hit on its tagged door, yet the health that falls from 100 to 90 is on the
// parent. The wall row ends with no blood and no damage, though the bullet is still spent.
INSTANTIATE_TEST_SUITE_P(
    Routing, GunRouteTest,
    ::testing::Values(
        RouteCase{"Level3", "Walker",
                  [](MissionWorld& w) { EXPECT_EQ(w.get<kits::Pedestrian>("Walker").health, 90); }, true},
        RouteCase{"Level3", "Walker2", [](MissionWorld&) {}, false},
        RouteCase{"Level3", "Target",
                  [](MissionWorld& w) {
                      // 200 - 50 on the mission target's counter, with the enemy's health on the
                      // same object untouched.
                      EXPECT_EQ(counter(w, "Target"), 150);
                      EXPECT_EQ(health(w, "Target"), 100.0f);
                  },
                  true},
        RouteCase{"Level12", "Target",
                  [](MissionWorld& w) {
                      // The reverse of the Level3 row: the counter stays and the enemy's health
                      // drops by its damage value, 100 - 25 = 75.
                      EXPECT_EQ(counter(w, "Target"), 200);
                      EXPECT_EQ(health(w, "Target"), 75.0f);
                  },
                  true, true},
        RouteCase{"Level9", "BossLevel12",
                  [](MissionWorld& w) {
                      // Tagged "Target" like the other one; in Level9 the hit goes to the mission
                      // counter, 200 - 50.
                      EXPECT_EQ(counter(w, "BossLevel12"), 150);
                      EXPECT_EQ(health(w, "BossLevel12"), 100.0f);
                  },
                  true},
        RouteCase{"Level3", "Extra", [](MissionWorld& w) { EXPECT_EQ(health(w, "Extra"), 100.0f); }, false},
        RouteCase{"Level14", "Extra", [](MissionWorld& w) { EXPECT_EQ(health(w, "Extra"), 75.0f); }, true,
                  true},
        RouteCase{"Level3", "Barrel",
                  [](MissionWorld& w) { EXPECT_TRUE(w.at("Barrel").compareTag("Remove")); }, false},
        RouteCase{"Level3", "Car",
                  [](MissionWorld& w) { EXPECT_EQ(w.get<game::DestroyCar>("Car").health, 90); }, false},
        RouteCase{"Level3", "Wall",
                  [](MissionWorld& w) { EXPECT_EQ(w.get<kits::Pedestrian>("Walker").health, 100); }, false}));

TEST_F(GunTest, ThePersonsLockIsClearedByAWallAndKeptByTheSky) {
    load();
    show("Target");
    pistol().AimingNow();
    // Gives the lock repeater, started by AimingNow(), time to cast its ray.
    w.frames(2);
    EXPECT_EQ(camera().lockTarget.get(), &w.at("Target"));
    EXPECT_TRUE(camera().lockCamera);
    w.at("Target").setActive(false);
    w.frames(2);
    // The ray now meets nothing, and that leaves the lock as it was, even on an object that has
    // been switched off.
    EXPECT_EQ(camera().lockTarget.get(), &w.at("Target")) << "the sky keeps the lock";
    EXPECT_TRUE(camera().lockCamera);
    show("Car");
    w.frames(2);
    // The lock takes the tagged child that the ray hit, not the car's root.
    EXPECT_EQ(camera().lockTarget.get(), &w.at("Car/Door"));
    // The wall stands at z = 12, in front of the car at z = 15, so the ray meets it first and the
    // lock is released.
    show("Wall");
    w.frames(2);
    EXPECT_FALSE(camera().lockTarget);
    EXPECT_FALSE(camera().lockCamera);
    // Not aiming: the repeater looks no more.
    pistol().StopAiming();
    // This brings the car, still active, back into view. A repeater that went on looking would
    // lock onto it again.
    w.at("Wall").setActive(false);
    w.frames(2);
    EXPECT_FALSE(camera().lockCamera);
}

TEST_F(GunTest, APasserByDiesOnItsTenthShotOnce) {
    load();
    show("Walker");
    // Read after show(), so the walker is already part of the number and its death must lower it
    // by exactly one.
    const int32_t live = kits::Pedestrian::liveCount;
    kits::Pedestrian& walker = w.get<kits::Pedestrian>("Walker");
    pistol().AimingNow();
    // More than the pistol's 6, so that ten shots fit without a reload in between.
    pistol().relaodNumber = 20;
    for (int i = 0; i < 10; ++i) {
        // Lifts the 0.6 s latch by hand. All ten shots then fall into one frame, at 10 health
        // each: 100 - 10 x 10 = 0.
        pistol().startFire = true;
        pistol().PistolFire();
    }
    // A car strikes the dying passer-by in the same step: no second death.
    Collision strike;
    strike.collider = w.at("Ram").getComponent<Collider>();
    strike.gameObject = &w.at("Ram");
    strike.rigidbody = w.at("Ram").getComponent<Rigidbody>();
    // At 20 the blow is above the limit of 10 and would kill a living passer-by on its own, so the
    // single ragdoll, cash drop and score below show that the second death was refused.
    strike.relativeVelocity = {20, 0, 0};
    walker.onCollisionEnter(strike);
    // The walker is gone from the scene once this frame has run; until then the collision could
    // still reach it.
    w.frames(1);
    EXPECT_FALSE(w.exists("Walker"));
    EXPECT_EQ(count("Ragdoll"), 1u);
    EXPECT_EQ(count("CashPickup"), 1u);
    EXPECT_EQ(keys::KillScore.get(), 100);
    EXPECT_EQ(kits::Pedestrian::liveCount, live - 1);
    EXPECT_EQ(pistol().relaodNumber, 10);
}

TEST_F(GunTest, ACarKillsAPasserByOnlyAboveTenUnitsPerSecond) {
    load();
    show("Walker");
    Collision strike;
    strike.collider = w.at("Ram").getComponent<Collider>();
    strike.gameObject = &w.at("Ram");
    strike.rigidbody = w.at("Ram").getComponent<Rigidbody>();
    // The limit itself is excluded: 10 leaves the walker alive, 10.01 kills.
    strike.relativeVelocity = {10, 0, 0};
    kits::Pedestrian& walker = w.get<kits::Pedestrian>("Walker");
    walker.onCollisionEnter(strike);
    EXPECT_FALSE(walker.dead) << "exactly 10 is not enough";
    strike.relativeVelocity = {10.01f, 0, 0};
    walker.onCollisionEnter(strike);
    EXPECT_TRUE(walker.dead);
    w.frames(1);
    EXPECT_EQ(count("CashPickup"), 0u) << "a run-over passer-by drops no cash";
    // The kill scores the same 100 as one by gunfire; the cash is what differs.
    EXPECT_EQ(keys::KillScore.get(), 100);
}

}  // namespace
