// Enemies: the attack decision at 10 units, a death on the hit that takes the health to 0 (one
// ragdoll, one replacement request, whatever follows), the spawner's budget and the level-clear
// object of the last "Target", the run-over of "Level12", and the car ambush.
#include <gtest/gtest.h>

#include "game/MissionWorld.h"
#include "game/combat/DestroyBullet.h"
#include "game/combat/EnemiesActive.h"
#include "game/combat/EnemyAI.h"
#include "game/combat/InstantiateEnemies.h"
#include "game/combat/pistolFirePolice.h"
#include "game/flow/GameManager.h"
#include "kits/vehicles/TrafficCar.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;
using game::EnemyAI;
using game::InstantiateEnemies;
using game::pistolFirePolice;
using mission_support::MissionWorld;

namespace {

// An armed enemy tagged "Target" (written out in full: the scene's own enemy is not placed from
// the template).
std::string soldier(const std::string& indent, const std::string& name, const std::string& extra,
                    int health) {
    // `extra` is pasted in as it stands, so it must hold complete lines with their own indentation
    // and line end, or be empty. With 25 damage per hit, a health of 100 lasts four hits and 50
    // lasts two.
    const std::string i = indent;
    return i + "- name: " + name + "\n" + extra + i + "  tag: Target\n" + i + "  components:\n" + i +
           "    - BoxCollider: {}\n" + i + "    - Animator: {controller: enemy}\n" + i +
           "    - EnemyAI: {gameObjectRagd: Ragdoll, healthBar: " + std::to_string(health) +
           ", damage: 25}\n" + i + "  children:\n" + i + "    - name: Gun\n" + i +
           "      components: [AudioSource: {playOnAwake: false}, pistolFirePolice: {bulletPoint: .}]\n";
}

// Builds a scene with one placed enemy 20 units along x and a spawner whose `budget` is the number
// of replacements it may make. `points` and `enemies` are YAML lists, and their order matters: P3
// and Sniper come last, which the draw test relies on. Clear starts inactive, so seeing it active
// means the level was cleared.
std::string enemyScene(const std::string& scene, int budget, const std::string& points = "[P1, P2, P3]",
                       const std::string& enemies = "[Soldier, Sniper]") {
    return "scene: " + scene + R"(
objects:
  - name: Player
    tag: Player
  - name: Spawner
    tag: Instantiate
    components:
      - InstantiateEnemies: {points: )" +
           points + ", enemies: " + enemies + ", enemyInstantiation: " + std::to_string(budget) +
           R"(, levelClear: Clear}
  - {name: P1, position: [30, 0, 0]}
  - {name: P2, position: [0, 0, 30]}
  - {name: P3, position: [-30, 0, 0]}
  - name: Clear
    active: false
)" + soldier("  ", "Enemy", "    position: [20, 0, 0]\n", 100) +
           "templates:\n" + soldier("  ", "Soldier", "", 100) + soldier("  ", "Sniper", "", 50) +
           R"(  - name: Ragdoll
    tag: Ragdoll
)";
}

class EnemiesTest : public ::testing::Test {
  protected:
    MissionWorld w;
    // The one frame lets the start steps run before a test sets flags or hits an enemy; an enemy's
    // start step clears EnemyAI::attackNow, so raising it earlier would be lost.
    void load(const std::string& scene = "Level9", int budget = 3) {
        w.loadYaml(enemyScene(scene, budget));
        w.frames(1);
    }
    size_t count(const std::string& tag) { return findAllWithTag(tag).size(); }
    // Counts whole lines that match exactly, over the log of the test's entire world, including
    // scenes loaded earlier.
    size_t logCount(const std::string& line) {
        return static_cast<size_t>(std::count(w.log().begin(), w.log().end(), line));
    }
    // Kills the first enemy found, one hit at a time, and lets its removal happen.
    int killOne() {
        auto* enemy = findWithTag("Target");
        if (!enemy) return 0;
        auto& ai = *enemy->getComponent<EnemyAI>();
        int hits = 0;
        // Ends only because the scene's enemies take damage above 0 per hit. After the frame that
        // follows, `ai` refers to a removed enemy and must not be used.
        while (!ai.dying()) {
            ai.DecreasingHealth();
            ++hits;
        }
        w.frames(1);
        return hits;
    }
};

// The limit itself counts as far: 10 runs, 9.99 fires. The 25 after it checks that an enemy which
// was firing goes back to running.
TEST_F(EnemiesTest, AnAttackingEnemyRunsAtTenUnitsAndFiresNearer) {
    load("Level3");
    EnemyAI::attackNow = true;
    for (const auto& [x, fires] :
         {std::pair{10.0f, false}, std::pair{9.99f, true}, std::pair{25.0f, false}}) {
        SCOPED_TRACE(x);
        // This flag is static and would still hold the previous distance's result.
        pistolFirePolice::startFiring = false;
        w.at("Enemy").transform().setPosition({x, 0, 0});
        w.frames(1);
        auto& anim = w.get<Animator>("Enemy");
        EXPECT_EQ(anim.getBool("Fire"), fires);
        EXPECT_EQ(anim.getBool("Run"), !fires);
        EXPECT_EQ(w.get<pistolFirePolice>("Enemy/Gun").stopFire, !fires);
        EXPECT_EQ(pistolFirePolice::startFiring, fires);
    }
}

// At 5 units the enemy is well within firing range, so only the missing attack flag holds it back.
// The first hit raises that flag, and the next frame acts on it.
TEST_F(EnemiesTest, EnemiesWaitUntilTheyAreAttacked) {
    load("Level3");
    w.at("Enemy").transform().setPosition({5, 0, 0});
    w.frames(2);
    EXPECT_FALSE(w.get<Animator>("Enemy").getBool("Fire"));
    EXPECT_FALSE(pistolFirePolice::startFiring);
    w.get<EnemyAI>("Enemy").DecreasingHealth();
    EXPECT_TRUE(EnemyAI::attackNow);
    w.frames(1);
    EXPECT_TRUE(w.get<Animator>("Enemy").getBool("Fire"));
    EXPECT_FLOAT_EQ(w.get<EnemyAI>("Enemy").dist, 5.0f);
}

TEST_F(EnemiesTest, AnEnemyDiesOnTheFourthHitOnceWhateverFollows) {
    load("Level3");
    auto& ai = w.get<EnemyAI>("Enemy");
    for (int hit = 1; hit <= 3; ++hit) ai.DecreasingHealth();
    EXPECT_FALSE(ai.dying());
    // The Ragdoll template carries the same tag but is not counted, so 0 means that no ragdoll has
    // been made yet.
    EXPECT_EQ(count("Ragdoll"), 0u);
    ai.DecreasingHealth();
    EXPECT_TRUE(ai.dying());
    // More hits and a vehicle in the same frame change nothing.
    ai.DecreasingHealth();
    // The enemy is dying but stays in the world until the frame ends, so it can still be hit here.
    // A second ragdoll or a counter of 2 would mean the death had run again.
    ai.DecreasingHealth();
    EXPECT_EQ(count("Ragdoll"), 1u);
    EXPECT_EQ(w.get<InstantiateEnemies>("Spawner").counterEnemies, 1);
    w.frames(1);
    EXPECT_FALSE(w.exists("Enemy"));
    EXPECT_EQ(count("Ragdoll"), 1u);
    EXPECT_EQ(w.world().resolvePath("Ragdoll")->transform().position(), Vector3(20, 0, 0));
}

// Deaths one to three each use up one replacement, so one "Target" remains each time. The fourth
// finds the budget spent: nobody is left and the clear object appears. The counter still reaches
// 4, because it counts requests and not spawned enemies.
TEST_F(EnemiesTest, ABudgetOfThreeReplacesTheFirstThreeDeathsAndTheLastTargetClearsTheLevel) {
    load("Level3", 3);
    for (int death = 1; death <= 3; ++death) {
        EXPECT_GT(killOne(), 0);
        EXPECT_EQ(count("Target"), 1u) << "death " << death << " brought a replacement";
        EXPECT_FALSE(w.at("Clear").activeSelf());
    }
    EXPECT_EQ(logCount("ImHere"), 0u);
    killOne();
    EXPECT_EQ(count("Target"), 0u);
    EXPECT_EQ(logCount("ImHere"), 1u);
    EXPECT_TRUE(w.at("Clear").activeSelf());
    EXPECT_EQ(w.get<InstantiateEnemies>("Spawner").counterEnemies, 4);
    EXPECT_EQ(count("Ragdoll"), 4u);
}

// With three points the drawn index is 0 or 1, and with two templates it stays 0. The budget of
// 1000 keeps all 60 requests from being refused, which would leave nothing to check.
TEST_F(EnemiesTest, NeitherTheLastSpawnPointNorTheLastTemplateIsDrawn) {
    load("Level3", 1000);
    auto& spawner = w.get<InstantiateEnemies>("Spawner");
    for (int i = 0; i < 60; ++i) {
        spawner.InstantiateEnemy();
        EXPECT_LT(spawner.randomNumberPoints, 2);
        EXPECT_EQ(spawner.randomEnemies, 0);
    }
    for (GameObject* o : findAllWithTag("Target")) {
        EXPECT_NE(o->transform().position(), Vector3(-30, 0, 0));
        EXPECT_NE(o->name(), "Sniper");
    }
}

// No frame runs between the two deaths, so the first enemy's object has not been removed when the
// second dies. It must not count as an enemy still left, or the level would never clear.
TEST_F(EnemiesTest, TwoLastEnemiesDyingInOneFrameStillClearTheLevel) {
    load("Level3", 0);
    GameObject& second = instantiate(*findWithTag("Target"), Vector3(25, 0, 0), Quaternion::identity());
    w.frames(1);
    auto& a = w.get<EnemyAI>("Enemy");
    auto& b = *second.getComponent<EnemyAI>();
    for (int i = 0; i < 4; ++i) a.DecreasingHealth();
    EXPECT_FALSE(w.at("Clear").activeSelf()) << "another enemy is left";
    for (int i = 0; i < 4; ++i) b.DecreasingHealth();
    EXPECT_TRUE(w.at("Clear").activeSelf());
}

TEST_F(EnemiesTest, RunningAnEnemyOverFailsLevel12OnceAndDoesNothingElsewhere) {
    for (const char* scene : {"Level12", "Level9"}) {
        SCOPED_TRACE(scene);
        const bool level12 = std::string(scene) == "Level12";
        // Both flags are static and outlive the scene, so Level12's results would otherwise carry
        // over into the Level9 pass.
        game::GameManager::GameOver = false;
        EnemyAI::attackNow = false;
        load(scene, 0);
        GameObject& car = w.object("Car");
        car.setTag("Vehicle");
        Collision hit;
        hit.gameObject = &car;
        auto& enemy = w.get<EnemyAI>("Enemy");
        enemy.onCollisionEnter(hit);
        // The repeated contact stands for a car that touches the dying enemy again: there must
        // still be one ragdoll.
        enemy.onCollisionEnter(hit);
        EXPECT_EQ(game::GameManager::GameOver, level12);
        EXPECT_EQ(EnemyAI::attackNow, level12);
        EXPECT_EQ(count("Ragdoll"), level12 ? 1u : 0u);
        w.frames(1);
        EXPECT_EQ(w.exists("Enemy"), !level12);
        // The spent budget's last "Target" shows no clear object in Level12.
        EXPECT_FALSE(w.at("Clear").activeSelf());
    }
    // The log spans both passes. Nobody dies in Level9, so the single line comes from Level12,
    // where the last death is logged although the clear object stays hidden.
    EXPECT_EQ(logCount("ImHere"), 1u);
}

TEST(SpawnerTest, EmptyArraysWithABudgetSpawnNothingAndSayWhy) {
    MissionWorld w;
    w.loadYaml(enemyScene("Level3", 2, "[]", "[Soldier]"));
    w.frames(1);
    auto& spawner = w.get<InstantiateEnemies>("Spawner");
    // The request is counted even though it spawns nothing, and the one "Target" is the scene's
    // own enemy. The log must name the empty lists rather than a missing reference.
    spawner.InstantiateEnemy();
    EXPECT_EQ(findAllWithTag("Target").size(), 1u);
    EXPECT_EQ(spawner.counterEnemies, 1);
    EXPECT_TRUE(w.logged("InstantiateEnemies has no spawn points or no enemy templates"));
    EXPECT_FALSE(w.logged("missing reference"));
}

// The trigger reaches from z = -3 to 3 and the car is 4 long, so its front touches when its centre
// is at z = -5. It starts at -12 and drives toward 40, so without the hold it would pass straight
// through.
TEST(AmbushTest, TheFirstOpponentCarIsHeldAndTwoEnemiesAppearBesideIt) {
    MissionWorld w;
    w.loadYaml(R"(
scene: Level3
objects:
  - name: Player
    tag: Player
  - name: Ambush
    components:
      - BoxCollider: {isTrigger: true, size: [6, 4, 6]}
      - EnemiesActive: {enemies: [Gunman, Gunman], insPoints: [Left, Right]}
  - {name: Left, position: [-3, 0, 2]}
  - {name: Right, position: [3, 0, 2]}
  - name: Path
    components: [TrafficPath: {}]
    children:
      - {name: A, position: [0, 0, -20]}
      - {name: B, position: [0, 0, 40]}
  - name: Car
    tag: OpponentCar
    position: [0, 0.6, -12]
    components:
      - BoxCollider: {size: [2, 1, 4]}
      - Rigidbody: {useGravity: false}
      - TrafficCar: {path: Path, speed: 12}
  - name: Second
    tag: OpponentCar
    position: [20, 0.6, 0]
    components: [BoxCollider: {size: [2, 1, 4]}, Rigidbody: {useGravity: false}]
templates:
  - name: Gunman
    tag: Target
    components: [EnemyAI: {healthBar: 50, damage: 25}]
)");
    w.seconds(2.0f);
    EXPECT_FALSE(w.get<kits::TrafficCar>("Car").enabled());
    // Switching the driving off does not stop a body that is already moving; the frozen
    // constraints do.
    EXPECT_EQ(w.get<Rigidbody>("Car").constraints, RigidbodyConstraints::FreezeAll);
    ASSERT_EQ(findAllWithTag("Target").size(), 2u);
    // Enemies and points are matched by index, so the first gunman stands at Left and the second
    // at Right.
    EXPECT_EQ(findAllWithTag("Target")[0]->transform().position(), Vector3(-3, 0, 2));
    EXPECT_EQ(findAllWithTag("Target")[1]->transform().position(), Vector3(3, 0, 2));
    // The ambush raised the attack, but the two newcomers' start steps cleared it again: they
    // wait for the next hit.
    EXPECT_FALSE(EnemyAI::attackNow);
    const Vector3 held = w.at("Car").transform().position();
    EXPECT_LT(held.z, 4.0f) << "stopped at the trigger";
    w.seconds(1.0f);
    EXPECT_LT(Vector3::distance(held, w.at("Car").transform().position()), 0.01f);

    // A second car entering spawns nothing.
    w.at("Second").transform().setPosition({0, 0.6, 0});
    // The car was placed by hand, so physics needs a few frames to notice it inside the trigger.
    w.frames(3);
    EXPECT_EQ(findAllWithTag("Target").size(), 2u);
}

// Idle has no gravity and hangs beside the 20-wide floor, so it touches nothing and only the timer
// can remove it. Falling has 2.4 units to drop, about 0.7 s at a gravity of 9.81, so it is gone
// long before its five seconds are up.
TEST(DestroyBulletTest, AProjectileGoesAfterFiveSecondsOrAtItsFirstContact) {
    MissionWorld w;
    w.loadYaml(R"(
scene: Level3
objects:
  - name: Floor
    components: [BoxCollider: {size: [20, 1, 20]}]
  - name: Idle
    position: [30, 5, 0]
    components: [SphereCollider: {radius: 0.1}, Rigidbody: {useGravity: false}, DestroyBullet: {}]
  - name: Falling
    position: [0, 3, 0]
    components: [SphereCollider: {radius: 0.1}, Rigidbody: {}, DestroyBullet: {}]
)");
    w.seconds(1.5f);
    EXPECT_FALSE(w.exists("Falling")) << "removed at its first contact";
    EXPECT_TRUE(w.exists("Idle"));
    // 1.5 + 3.4 = 4.9 s is just short of the five seconds, and the further 0.2 s takes it to 5.1.
    w.gameSeconds(3.4);
    EXPECT_TRUE(w.exists("Idle"));
    w.gameSeconds(0.2);
    EXPECT_FALSE(w.exists("Idle"));
}

}  // namespace
