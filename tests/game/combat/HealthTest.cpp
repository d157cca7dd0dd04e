// The player's health: the bar's fill, the death on the hit that takes it to 0 or below (one
// ragdoll, half-speed time, the death sound, every shooter off, the mission lost), a one-call
// damage that leaves the designer's damage alone, hits after the death, and the ragdolls that go
// 5 s of game time after they appear.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/MissionWorld.h"
#include "game/combat/DestroyRagdolls.h"
#include "game/combat/HealthBarDisplay.h"
#include "game/combat/pistolFirePolice.h"
#include "game/flow/GameManager.h"
#include "game/missions/PlayerHealthbar.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

using namespace platform;
using game::GameManager;
using game::PlayerHealthbar;
using mission_support::MissionWorld;

namespace {

// Builds the scene as text so a test can pick the starting health, the damage of one hit and
// whether a camera exists. The Player stands away from the origin so that a misplaced ragdoll
// would show.
std::string healthScene(float health, float damage, bool camera = true) {
    std::string s = R"(
scene: Level3
objects:
  - name: Player
    tag: Player
    position: [2, 0, 3]
    rotation: [0, 90, 0]
  - name: HealthBar
    tag: HealthBar
    components:
      - Image: {}
      - PlayerHealthbar: {Health: )" +
                    std::to_string(health) + ", DecreaseHealth: " + std::to_string(damage) +
                    R"(, playerRagd: Ragdoll}
)";
    // This block continues the objects list, so it has to be appended before the templates key. It
    // carries both the music and the death sound.
    if (camera)
        s += R"(  - name: Cam
    tag: MainCamera
    components:
      - AudioSource: {clip: theme, loop: true}
      - SoundEffects: {dieSound: death, OriginalMusic: theme}
)";
    s += "templates:\n  - name: Ragdoll\n    tag: Ragdoll\n    components: [DestroyRagdolls: {}]\n";
    return s;
}

class HealthTest : public ::testing::Test {
  protected:
    MissionWorld w;
    void load(float health, float damage, bool camera = true) {
        w.loadYaml(healthScene(health, damage, camera));
        w.frames(1);
    }
    PlayerHealthbar& bar() { return w.get<PlayerHealthbar>("HealthBar"); }
    float fill() { return w.get<Image>("HealthBar").fillAmount(); }
    size_t ragdolls() { return findAllWithTag("Ragdoll").size(); }
    size_t heard(const std::string& clip) {
        auto h = engine::headlessAudio(w.world())->clipsSince(0, true);
        return static_cast<size_t>(std::count(h.begin(), h.end(), clip));
    }
};

TEST_F(HealthTest, TenHitsOfTenKillThePlayerOnTheTenthOnce) {
    load(100, 10);
    // Raised by hand so that finding it false after the tenth hit shows that the death lowered it.
    game::pistolFirePolice::startFiring = true;
    bar().DecreasingHealth();
    EXPECT_FLOAT_EQ(fill(), 0.9f);
    // Hits 2 to 9 bring the health to 100 - 9 * 10 = 10, so nothing of the death may show yet.
    for (int hit = 2; hit <= 9; ++hit) bar().DecreasingHealth();
    EXPECT_TRUE(bar().oneTime);
    EXPECT_EQ(ragdolls(), 0u);
    EXPECT_FALSE(GameManager::GameOver);

    bar().DecreasingHealth();  // exactly 0
    EXPECT_FALSE(bar().oneTime);
    EXPECT_EQ(ragdolls(), 1u);
    EXPECT_EQ(findWithTag("Ragdoll")->transform().position(), Vector3(2, 0, 3));
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(w.get<AudioSource>("Cam").isPlaying()) << "the music stops";
    EXPECT_EQ(heard("death"), 1u);
    EXPECT_FALSE(game::pistolFirePolice::startFiring);
    EXPECT_TRUE(GameManager::GameOver);

    // Later hits lower the health only.
    bar().DecreasingHealth();
    // One late hit falls before this frame and one after the Player is gone, so the bar must work
    // without that object: 0 - 10 - 10 = -20.
    w.frames(1);
    EXPECT_FALSE(w.exists("Player"));
    bar().DecreasingHealth();
    EXPECT_EQ(bar().Health, -20.0f);
    EXPECT_EQ(fill(), 0.0f);
    EXPECT_EQ(ragdolls(), 1u);
    EXPECT_EQ(heard("death"), 1u);
}

// 130 - 20 = 110 would be a fill of 1.1 and shows as 1; the next hit gives 90 and 0.9. The scale
// is fixed at 100, not taken from the starting health.
TEST_F(HealthTest, AHealthAbove100ShowsAFullBarUntilItFallsBelow100) {
    load(130, 20);
    bar().DecreasingHealth();
    EXPECT_EQ(fill(), 1.0f);
    bar().DecreasingHealth();
    EXPECT_EQ(fill(), 0.9f);
}

TEST_F(HealthTest, AOneCallDamageKillsAt100AndLeavesTheDesignersDamageAlone) {
    load(100, 10);
    bar().DecreasingHealthBy(100);
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_EQ(ragdolls(), 1u);
    // The 100 went in as an argument, so a later plain hit still costs the scene's 10.
    EXPECT_EQ(bar().DecreaseHealth, 10.0f);
}

TEST_F(HealthTest, WithoutTheCameraOnlyTheSoundIsSkipped) {
    load(25, 25, false);
    bar().DecreasingHealth();
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_EQ(ragdolls(), 1u);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    w.frames(1);
    EXPECT_FALSE(w.exists("Player"));
    // The absent camera has to be passed over quietly, with no missing reference logged.
    EXPECT_FALSE(w.logged("missing reference"));
}

TEST_F(HealthTest, ARagdollGoesFiveSecondsOfGameTimeAfterItAppearsTenRealAtHalfSpeed) {
    load(10, 10);
    bar().DecreasingHealth();  // half-speed time from here
    w.frames(1);
    // seconds() counts real time, so at half speed 9.9 s are 4.95 s of game time, just short of 5;
    // the next 0.2 s bring it to 5.05.
    w.seconds(9.9f);
    EXPECT_EQ(ragdolls(), 1u);
    w.seconds(0.2f);
    EXPECT_EQ(ragdolls(), 0u);
}

TEST(HealthBarDisplayTest, TheBarSitsOnTheScreenFourUnitsAboveTheEnemy) {
    MissionWorld w;
    w.loadYaml(R"(
scene: Level3
objects:
  - name: Cam
    tag: MainCamera
    position: [0, 2, -10]
    components: [Camera: {}]
  - name: Enemy
    position: [1, 0, 5]
  - name: Canvas
    components: [Canvas: {}, RectTransform: {}, HealthBarDisplay: {healthBar: Canvas/Bar}]
    children:
      - name: Bar
        components: [RectTransform: {sizeDelta: [80, 10]}]
)");
    w.frames(1);
    w.get<game::HealthBarDisplay>("Canvas").HealthBarShow(&w.at("Enemy"));
    // The expected place is the enemy's (1, 0, 5) raised by 4 and projected through the same
    // camera, so the test needs no screen size.
    const Vector3 want = w.get<Camera>("Cam").worldToScreenPoint({1, 4, 5});
    const Vector3 seen = w.get<RectTransform>("Canvas/Bar").position();
    EXPECT_NEAR(seen.x, want.x, 1e-3f);
    EXPECT_NEAR(seen.y, want.y, 1e-3f);
    // Only x and y follow the projection; z is held at 0 instead of the depth from the camera.
    EXPECT_EQ(seen.z, 0.0f);
}

}  // namespace
