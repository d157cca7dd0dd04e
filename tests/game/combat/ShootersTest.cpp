// Police and enemy shooters: a shot about once a second along the muzzle's ray, the player's
// health lost only on a hit of the player (not a wall, not the shooter's own body or a trigger),
// the latch after a hit, the 40-unit rule, and every shooter stopping on a pause, a loss, the
// player's removal or "startFiring" off; "Level9"'s held enemies.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/MissionWorld.h"
#include "game/combat/pistolFirePolice.h"
#include "game/flow/GameManager.h"
#include "game/missions/PlayerHealthbar.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"

using namespace platform;
using game::GameManager;
using game::pistolFirePolice;
using game::PlayerHealthbar;
using mission_support::MissionWorld;

namespace {

// The geometry decides what a shot meets. The muzzle is 1.5 up at z 20 and the player's capsule
// spans heights 0.1 to 2.7, so a level ray hits it. Zone, a trigger, lies across that line at z
// 10. Wall, at the same place, and Shield, a child of Police 1.5 in front of the muzzle, stay
// inactive until a test needs them.
std::string shooterScene(const std::string& scene) {
    return "scene: " + scene + R"(
objects:
  - name: Player
    tag: Player
    position: [0, 0.1, 0]
    components: [CapsuleCollider: {center: [0, 1.3, 0], height: 2.6, radius: 0.4}]
  - name: HealthBar
    tag: HealthBar
    components: [Image: {}, PlayerHealthbar: {Health: 100, DecreaseHealth: 25, playerRagd: Ragdoll}]
  - name: Police
    position: [0, 0, 20]
    components:
      - BoxCollider: {}
      - Animator: {controller: enemy}
      - AudioSource: {playOnAwake: false}
      - pistolFirePolice: {bulletPoint: Police/Muzzle, bullet: Bullet, pistolFire: shot, bloodPrefab: Blood}
    children:
      - name: Muzzle
        position: [0, 1.5, 0]
      - name: Shield
        position: [0, 1.6, 1.5]
        active: false
        components: [BoxCollider: {size: [2, 2, 0.2]}]
  - name: Zone
    position: [0, 1.5, 10]
    components: [BoxCollider: {isTrigger: true, size: [6, 6, 1]}]
  - name: Wall
    position: [0, 1.5, 10]
    active: false
    components: [BoxCollider: {size: [6, 6, 0.5]}]
templates:
  - name: Bullet
    tag: Bullet
    components: [SphereCollider: {radius: 0.05, isTrigger: true}, Rigidbody: {useGravity: false}]
  - name: Blood
    tag: Blood
  - name: Ragdoll
    tag: Ragdoll
)";
}

class ShootersTest : public ::testing::Test {
  protected:
    MissionWorld w;
    void load(const std::string& scene = "Level3") {
        w.loadYaml(shooterScene(scene));
        w.frames(1);
        // Remembers how many sounds were played before the test begins, so shots() counts only
        // later ones, even when a test loads several scenes.
        base_ = engine::headlessAudio(w.world())->played().size();
    }
    pistolFirePolice& gun() { return w.get<pistolFirePolice>("Police"); }
    float health() { return w.get<PlayerHealthbar>("HealthBar").Health; }
    size_t shots() {
        auto h = engine::headlessAudio(w.world())->clipsSince(base_, true);
        return static_cast<size_t>(std::count(h.begin(), h.end(), "shot"));
    }
    size_t base_ = 0;
    size_t count(const std::string& tag) { return findAllWithTag(tag).size(); }
    // Fire at will; the first shot falls 1 s after the shooter takes it up.
    void openFire() {
        // The flag is static and shared by every shooter; the frame after it lets the shooter see
        // it and start its repeater.
        pistolFirePolice::startFiring = true;
        w.frames(1);
    }
};

TEST_F(ShootersTest, IdleShootersFaceThePlayerAndHoldFire) {
    load();
    w.at("Player").transform().setPosition({10, 0.1, 20});
    w.frames(1);
    // The player now stands 10 units along +x at the shooter's own z, so facing it means a forward
    // close to (1, 0, 0).
    EXPECT_GT(Vector3::dot(w.at("Police").transform().forward(), Vector3(1, 0, 0)), 0.99f);
    w.seconds(3.0f);
    EXPECT_EQ(shots(), 0u);
    EXPECT_FALSE(gun().isInvoking(&pistolFirePolice::Firing));
}

TEST_F(ShootersTest, AHitOnThePlayerCostsHealthShowsBloodAndClosesTheLatchForASecond) {
    load();
    openFire();
    EXPECT_TRUE(w.get<Animator>("Police").getBool("Fire"));
    // The checks at 0.95 s and 1.05 s bracket the first shot, which takes 25 of the 100 health.
    w.seconds(0.95f);
    EXPECT_EQ(shots(), 0u);
    w.seconds(0.1f);
    ASSERT_EQ(shots(), 1u);
    EXPECT_EQ(health(), 75.0f);
    EXPECT_FLOAT_EQ(w.get<Image>("HealthBar").fillAmount(), 0.75f);
    EXPECT_FALSE(gun().firingBool);
    // Measured between the two objects' positions, not from the muzzle or to the hit point: about
    // 20.
    EXPECT_FLOAT_EQ(gun().distance,
                    Vector3::distance(w.at("Player").transform().position(), Vector3(0, 0, 20)));
    ASSERT_EQ(count("Bullet"), 1u);
    const Vector3 v = findWithTag("Bullet")->getComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.magnitude(), 200.0f, 0.01f);
    EXPECT_LT(v.z, -190.0f) << "toward the player";
    ASSERT_EQ(count("Blood"), 1u);
    // The capsule's radius is 0.4, so its side facing the shooter is at z 0.4.
    EXPECT_NEAR(findWithTag("Blood")->transform().position().z, 0.4f, 0.1f) << "at the hit point";
    w.seconds(1.45f);
    EXPECT_EQ(count("Blood"), 0u) << "the blood goes 1.5 s later";
    // The latch reopens 1 s after the shot; the shooter keeps hitting.
    w.seconds(3.0f);
    EXPECT_GE(shots(), 2u);
    EXPECT_LT(health(), 75.0f);
}

TEST_F(ShootersTest, AWallTakesTheShotAndAMissIntoTheOpenSpawnsNothing) {
    load();
    w.at("Wall").setActive(true);
    openFire();
    w.seconds(1.05f);
    ASSERT_EQ(shots(), 1u);
    EXPECT_EQ(health(), 100.0f);
    EXPECT_EQ(count("Blood"), 0u);
    ASSERT_EQ(count("Bullet"), 1u);
    // Hitting a wall closes the latch just as hitting the player does, and a bullet is spawned
    // too; only the blood and the damage are missing.
    EXPECT_FALSE(gun().firingBool);

    w.at("Wall").setActive(false);
    // With the wall away and the capsule off, only the trigger Zone is left on the ray's path, and
    // that counts as a miss.
    w.get<CapsuleCollider>("Player").setEnabled(false);
    for (GameObject* b : findAllWithTag("Bullet")) destroy(*b);
    // The next shot goes into the open: it sounds, spawns nothing and leaves the latch open, so
    // the one after follows a second later.
    const size_t before = shots();
    while (shots() == before) w.frames(1);
    EXPECT_EQ(count("Bullet"), 0u);
    EXPECT_TRUE(gun().firingBool);
    // A miss does not close the latch, so the next tick fires as well: one shot just waited for
    // and one in this second make before + 2.
    w.seconds(1.0f);
    EXPECT_EQ(shots(), before + 2);
    EXPECT_EQ(health(), 100.0f);
}

TEST_F(ShootersTest, TheShootersOwnBodyAndTriggerVolumesDoNotStopItsRay) {
    load();
    // Shield now stands between the muzzle and the player. Had the ray stopped there, the health
    // would still be 100.
    w.at("Police/Shield").setActive(true);
    openFire();
    w.seconds(1.05f);
    ASSERT_EQ(shots(), 1u);
    EXPECT_EQ(health(), 75.0f);
}

TEST_F(ShootersTest, APlayerFartherThan40UnitsGetsOneMoreShotThenEveryShooterStops) {
    load();
    // From z 20 to z -25 is 45 units. The range is judged as part of the shot, so one still falls
    // before startFiring drops.
    w.at("Player").transform().setPosition({0, 0.1, -25});
    openFire();
    w.seconds(1.05f);
    EXPECT_EQ(shots(), 1u);
    EXPECT_FALSE(pistolFirePolice::startFiring);
    w.frames(1);
    EXPECT_FALSE(gun().isInvoking(&pistolFirePolice::Firing));
    w.seconds(4.0f);
    EXPECT_EQ(shots(), 1u);
}

TEST_F(ShootersTest, APauseALossOrTheRemovedPlayerStopTheRepeaterWithinAFrame) {
    for (int reason = 0; reason < 3; ++reason) {
        SCOPED_TRACE(reason);
        load();
        openFire();
        // Without this, a repeater that never started would pass the check below.
        ASSERT_TRUE(gun().isInvoking(&pistolFirePolice::Firing));
        if (reason == 0) GameManager::GamePaused = true;
        if (reason == 1) GameManager::GameOver = true;
        if (reason == 2) destroy(w.at("Player"));
        w.frames(2);
        EXPECT_FALSE(gun().isInvoking(&pistolFirePolice::Firing));
        w.seconds(2.0f);
        EXPECT_EQ(shots(), 0u);
        // The flags are static and would carry over into the next turn of the loop.
        GameManager::GamePaused = GameManager::GameOver = false;
    }
}

TEST_F(ShootersTest, AShotThatFallsDueHoldsOnALossOrPauseRaisedEarlierInTheSameFrame) {
    for (bool* flag : {&GameManager::GameOver, &GameManager::GamePaused}) {
        load();
        openFire();
        *flag = true;  // another shooter's shot killed the player, or the pause button came first
        // Called directly to stand for a tick that comes before the shooter's per-frame check
        // could cancel the repeater. Firing() therefore has to test the flags itself, and it
        // cancels the repeater too.
        gun().Firing();
        EXPECT_EQ(shots(), 0u);
        EXPECT_EQ(health(), 100.0f);
        EXPECT_FALSE(gun().isInvoking(&pistolFirePolice::Firing));
        *flag = false;
    }
    // A shot that falls due after the player was removed fires at nothing.
    load();
    openFire();
    destroy(w.at("Player"));
    w.frames(1);
    gun().Firing();
    EXPECT_EQ(shots(), 0u);
    EXPECT_EQ(count("Bullet"), 0u);
}

TEST_F(ShootersTest, InLevel9AHeldShooterDoesNotFireElsewhereStopFireHasNoEffect) {
    for (const auto& [scene, fires] : {std::pair{"Level9", false}, std::pair{"Level10", true}}) {
        SCOPED_TRACE(scene);
        load(scene);
        // stopFire is set in both scenes, so the scene's name alone decides whether it holds the
        // fire.
        EXPECT_TRUE(gun().stopFire);
        openFire();
        w.seconds(1.1f);
        EXPECT_EQ(shots() > 0, fires);
    }
}

}  // namespace
