// The defence mission: 11 s of intro with the HUD hidden, then (once an enemy has started) a win
// when no "Target" is left or a fatal blast for a player beyond 60 units, whichever comes first;
// the shared counting flag is reset before any start step, whatever the order of the scene.
#include <gtest/gtest.h>

#include "game/MissionWorld.h"
#include "game/combat/EnemyAI.h"
#include "game/combat/Level14Manager.h"
#include "game/flow/GameManager.h"
#include "game/missions/PlayerHealthbar.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;
using game::GameManager;
using game::Level14Manager;
using mission_support::MissionWorld;

namespace {

// Comes without the scene header, because load() joins the parts in either order. The manager
// refers to its objects by these names.
const char* kManager = R"(
  - name: Manager
    components:
      - Level14Manager: {mainCamera: Follow, AnimatedCamera: Intro, canvas1: Hud, distancePoint: Guard, healthBar: HealthBar, explosion: Blast}
)";
// One hit of 25 takes all 25 health, so a single DecreasingHealth() call kills it and leaves no
// Target.
const char* kEnemy = R"(
  - name: Enemy
    tag: Target
    position: [0, 0, 40]
    components: [EnemyAI: {healthBar: 25, damage: 25}]
)";
// Has to come last, since its templates key ends the objects list. Follow and Intro start
// inactive, so a test sees the manager switch them on.
const char* kRest = R"(
  - name: Player
    tag: Player
  - name: Guard
  - name: Follow
    active: false
  - name: Intro
    active: false
  - name: Hud
    components: [CanvasGroup: {}]
  - name: HealthBar
    tag: HealthBar
    components: [Image: {}, PlayerHealthbar: {Health: 100, DecreaseHealth: 10, playerRagd: Ragdoll}]
templates:
  - {name: Blast, tag: Blast}
  - {name: Ragdoll, tag: Ragdoll}
)";

class Level14Test : public ::testing::Test {
  protected:
    MissionWorld w;
    void load(bool enemy = true, bool enemyFirst = false) {
        std::string s = "scene: Level14\nobjects:";
        if (enemy && enemyFirst) s += kEnemy;
        s += kManager;
        if (enemy && !enemyFirst) s += kEnemy;
        s += kRest;
        w.loadYaml(s);
        w.frames(1);
    }
    Level14Manager& manager() { return w.get<Level14Manager>("Manager"); }
};

TEST_F(Level14Test, TheIntroLasts11SecondsWithTheHudHidden) {
    load();
    EXPECT_TRUE(w.at("Intro").activeSelf());
    EXPECT_EQ(w.get<CanvasGroup>("Hud").alpha, 0.0f);
    // 10.9 s are still inside the intro and 10.9 + 0.15 = 11.05 s are past it, which pins the
    // switch to the 11 s mark.
    w.gameSeconds(10.9);
    EXPECT_FALSE(manager().startShooting);
    EXPECT_FALSE(w.at("Follow").activeSelf());
    w.gameSeconds(0.15);
    EXPECT_TRUE(manager().startShooting);
    EXPECT_TRUE(w.at("Follow").activeSelf());
    EXPECT_FALSE(w.at("Intro").activeSelf());
    const auto& hud = w.get<CanvasGroup>("Hud");
    EXPECT_TRUE(hud.alpha == 1.0f && hud.interactable && hud.blocksRaycasts);
}

TEST_F(Level14Test, TheMissionIsWonWhenTheLastTargetDiesWhateverTheOrderOfTheStartSteps) {
    for (bool enemyFirst : {false, true}) {
        SCOPED_TRACE(enemyFirst);
        load(true, enemyFirst);
        // The enemy raises this static flag when it starts. If the manager cleared it in its own
        // start step, the order with the enemy first would lose it and the later checks would stay
        // off.
        EXPECT_TRUE(Level14Manager::startCounting);
        w.gameSeconds(11.1);
        EXPECT_FALSE(GameManager::LevelCleared);
        w.get<game::EnemyAI>("Enemy").DecreasingHealth();
        w.frames(2);
        EXPECT_TRUE(GameManager::LevelCleared);
        EXPECT_FALSE(manager().oneTime);
        // After the win the distance rule is off.
        GameManager::LevelCleared = false;
        // 80 units would set off the blast if the distance check still ran. No Target is left
        // either, so LevelCleared staying false also shows that the win is not raised again.
        w.at("Player").transform().setPosition({0, 0, 80});
        w.frames(2);
        EXPECT_TRUE(w.exists("Player"));
        EXPECT_FALSE(GameManager::GameOver);
        EXPECT_FALSE(GameManager::LevelCleared);
    }
}

// Both conditions hold here, no Target and a player 80 units away, yet oneTime stays true because
// no enemy raised startCounting.
TEST_F(Level14Test, BeforeAnyEnemyStartedNeitherCheckRuns) {
    load(false);
    w.gameSeconds(11.1);
    w.at("Player").transform().setPosition({0, 0, 80});
    w.frames(3);
    EXPECT_FALSE(GameManager::LevelCleared);
    EXPECT_TRUE(w.exists("Player"));
    EXPECT_TRUE(manager().oneTime);
}

TEST_F(Level14Test, APlayerBeyond60UnitsIsBlownUpAndTheWinIsOff) {
    load();
    w.gameSeconds(11.1);
    w.at("Player").transform().setPosition({0, 0, -60});
    w.frames(2);
    EXPECT_TRUE(w.exists("Player")) << "60 units is still near enough";
    w.at("Player").transform().setPosition({0, 0, -60.5f});
    w.frames(1);
    EXPECT_EQ(findAllWithTag("Blast").size(), 1u);
    // The blast costs 110 in all, 100 - 110 = -10, far more than the scene's 10 for a plain hit.
    EXPECT_EQ(w.get<game::PlayerHealthbar>("HealthBar").Health, -10.0f);
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_FLOAT_EQ(manager().distance, 60.5f);
    w.frames(1);
    EXPECT_FALSE(w.exists("Player"));
    EXPECT_EQ(findAllWithTag("Ragdoll").size(), 1u);
    // Measured in game time because the death halves the clock's speed; 2.05 game seconds are
    // about 4.1 real ones.
    w.gameSeconds(2.05);
    EXPECT_EQ(findAllWithTag("Blast").size(), 0u) << "the blast goes 2 s later";
    // The win check is off: the last enemy's death clears nothing.
    w.get<game::EnemyAI>("Enemy").DecreasingHealth();
    w.frames(2);
    EXPECT_FALSE(GameManager::LevelCleared);
}

}  // namespace
