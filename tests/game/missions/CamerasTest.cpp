// The slow-motion cameras: the kill camera's 3 s of game time at time scale 0.1, the crash
// camera's 1.2 s (6 s on the shot barrel of "Level7"), the hand-back to the follow camera and the
// HUD at time scale 1 and physics step 0.02 (also without a player), the lost missions of
// "Level6" and "Level8" (also after a paid clear), and a pause that the cameras override.
#include <gtest/gtest.h>

#include "game/MissionWorld.h"
#include "game/flow/GameManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/AnimatedCamera.h"
#include "game/missions/CameraMovement.h"
#include "game/missions/CarCameraAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;
using game::GameManager;
using mission_support::MissionWorld;

namespace {

// A mission scene whose HUD and follow camera a script has just switched off for `camera`.
std::string cameraScene(const std::string& scene, const std::string& camera, bool withPlayer,
                        bool shotBarrel) {
    // Follow and both HUD groups start switched off and the siren disabled, which is the state a
    // camera has to undo when it ends. The text is put together in pieces, so the indentation of
    // each piece must match the list it continues.
    std::string s = "scene: " + scene + R"(
objects:
  - name: Follow
    active: false
  - name: Hud
    components: [CanvasGroup: {alpha: 0, interactable: false, blocksRaycasts: false}]
  - name: Hud2
    components: [CanvasGroup: {alpha: 0, interactable: false, blocksRaycasts: false}]
  - name: Siren
    components: [AudioSource: {enabled: false, playOnAwake: false}]
  - name: Barrel
    position: [8, 0, 0]
)";
    // This line continues the Barrel entry and must directly follow its position; after the Player
    // block it would belong to the player.
    if (shotBarrel) s += "    tag: Remove\n";
    // The player's LastKillTarget holds the references to the follow camera and the HUD, so a
    // scene without a player also lacks the way to them.
    if (withPlayer)
        s += R"(  - name: Player
    tag: Player
    position: [0, 0, 5]
    components: [LastKillTarget: {mainCamera: Follow, canvas1: Hud, canvas2: Hud2}]
)";
    // The camera's component text is placed inside a one-line YAML list, so it may carry its own
    // {key: value} settings but no line breaks.
    s += "  - name: Cam\n    position: [0, 2, -5]\n    components: [" + camera + "]\n";
    s += "templates:\n  - name: Blow\n";
    return s;
}

class CameraTest : public ::testing::Test {
  protected:
    MissionWorld w;
    // May be called several times in one test; each call loads a new scene and runs the frame in
    // which the camera starts its slow motion.
    void load(const std::string& scene, const std::string& camera, bool withPlayer = true,
              bool shotBarrel = true) {
        w.loadYaml(cameraScene(scene, camera, withPlayer, shotBarrel));
        w.frames(1);
    }
    // The camera object and the time settings are checked in every scene. The follow camera and
    // HUD are checked only with a player present, because without one they stay switched off.
    void expectHandedBack() {
        EXPECT_FALSE(w.exists("Cam"));
        EXPECT_EQ(Time::timeScale(), 1.0f);
        // Physics step and time scale belong together: slow motion shrinks both, and a step left
        // at 0.002 would run ten times as many physics steps per game second.
        EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
        if (!w.exists("Player")) return;
        EXPECT_TRUE(w.at("Follow").activeSelf());
        for (const char* hud : {"Hud", "Hud2"}) {
            const auto& g = w.get<CanvasGroup>(hud);
            EXPECT_EQ(g.alpha, 1.0f) << hud;
            EXPECT_TRUE(g.interactable && g.blocksRaycasts) << hud;
        }
    }
};

TEST_F(CameraTest, TheKillCameraHoldsSlowMotionForThreeSecondsOfGameTimeAboutThirtyReal) {
    load("Level3", "AnimatedCamera: {}");
    EXPECT_EQ(Time::timeScale(), 0.1f);
    // The step is scaled with time, 0.02 x 0.1 = 0.002, so physics keeps its usual number of steps
    // per real second.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f);
    // Another writer of the time scale is overridden in the next frame.
    Time::setTimeScale(1.0f);
    w.frames(1);
    EXPECT_EQ(Time::timeScale(), 0.1f);
    // These are real seconds: 29.5 at scale 0.1 make about 2.95 s of game time, and the further
    // 0.6 bring it past 3.
    w.seconds(29.5f);
    EXPECT_TRUE(w.exists("Cam"));
    EXPECT_FALSE(w.at("Follow").activeSelf());
    w.seconds(0.6f);
    expectHandedBack();
}

TEST_F(CameraTest, ACameraHandsBackEvenWhenThePlayerWasRemoved) {
    for (const char* camera : {"AnimatedCamera: {}", "CarCameraAnimation: {}"}) {
        SCOPED_TRACE(camera);
        load("Level5", camera, false);
        // One wait serves both cameras: 3.05 s is longer than the kill camera's 3 s and the crash
        // camera's 1.2 s.
        w.gameSeconds(3.05);
        expectHandedBack();
    }
}

// The manager holds its pause in every frame, here after the camera (listed first); the camera
// still runs out in slow time, hands back, and the pause then holds the game again.
TEST_F(CameraTest, ASlowMotionCameraOverridesAPauseAndStillHandsBack) {
    const std::pair<const char*, double> cameras[] = {{"AnimatedCamera: {}", 3.0},
                                                      {"CarCameraAnimation: {}", 1.2}};
    for (const auto& [camera, holds] : cameras) {
        SCOPED_TRACE(camera);
        std::string scene = flow_support::missionScene("Level5");
        scene.insert(scene.find("objects:\n") + 9,
                     std::string("  - name: Cam\n    components: [") + camera + "]\n");
        w.loadYaml(scene);
        w.frames(1);
        w.get<GameManager>("Manager").gamepause();
        w.frames(2);
        EXPECT_TRUE(GameManager::GamePaused);
        EXPECT_EQ(Time::timeScale(), 0.1f);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.002f);
        // Frames until the hand-back (after it the pause freezes game time again, so counting game
        // seconds past it would take for ever).
        const double from = Time::time();
        for (int i = 0; i < 3000 && w.exists("Cam"); ++i) w.frames(1);
        EXPECT_FALSE(w.exists("Cam"));
        EXPECT_NEAR(Time::time() - from, holds, 0.01) << "the camera's hold in slow game time";
        EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
        w.frames(1);
        EXPECT_EQ(Time::timeScale(), GameManager::kPausedTimeScale);
        EXPECT_TRUE(w.panelOpen("Canvas/Pause"));
    }
}

// One row per scene, as the duration and the outcome both depend on the scene's name.
struct CrashCase {
    const char* scene;
    double seconds;  // of game time until the hand-back
    bool lost;
};

TEST_F(CameraTest, TheCrashCameraEndsOnTimeAndLosesOnlyLevel6AndLevel8) {
    for (const CrashCase c : {CrashCase{"Level5", 1.2, false}, CrashCase{"Level6", 1.2, true},
                              CrashCase{"Level7", 6.0, false}, CrashCase{"Level8", 1.2, true}}) {
        SCOPED_TRACE(c.scene);
        // GameOver is static and outlives a scene load. Without this reset the loss in "Level6"
        // would still be set when "Level7" is expected not to lose.
        GameManager::GameOver = false;
        load(c.scene, "CarCameraAnimation: {blowEffect: Blow}");
        EXPECT_EQ(Time::timeScale(), 0.1f);
        // The checks bracket the end: for 1.2 s they fall at 1.1 and 1.25 s, for 6 s at 5.9 and
        // 6.05 s.
        w.gameSeconds(c.seconds - 0.1);
        ASSERT_TRUE(w.exists("Cam"));
        EXPECT_FALSE(w.get<AudioSource>("Siren").enabled());
        w.gameSeconds(0.15);
        expectHandedBack();
        EXPECT_TRUE(w.get<AudioSource>("Siren").enabled()) << "every audio source is switched on again";
        EXPECT_EQ(GameManager::GameOver, c.lost);
    }
}

TEST_F(CameraTest, ACrashCameraEndingAfterAPaidClearStillLoses) {
    w.loadYaml(flow_support::missionScene("Level8") +
               "  - name: Cam\n    components: [CarCameraAnimation: {}]\n");
    w.frames(1);
    GameManager::LevelCleared = true;  // the finish reached under the crash camera of an arrest
    w.frames(1);
    ASSERT_EQ(game::keys::Cash.get(), 200);
    w.gameSeconds(1.3);
    EXPECT_FALSE(w.exists("Cam"));
    EXPECT_TRUE(GameManager::GameOver) << "the arrest loses, also after the clear";
    EXPECT_TRUE(w.panelOpen("Canvas/Lost"));
    EXPECT_EQ(game::keys::Cash.get(), 200) << "the clear was paid once";
}

TEST_F(CameraTest, TheCrashCameraCirclesItsSubject) {
    for (const char* scene : {"Level3", "Level7"}) {
        SCOPED_TRACE(scene);
        load(scene, "CarCameraAnimation: {}");
        // "Level7" films the barrel tagged Remove and the other scene films the player, so the
        // same checks run on two different subjects.
        const std::string subject = std::string(scene) == "Level7" ? "Barrel" : "Player";
        EXPECT_EQ(w.get<game::CarCameraAnimation>("Cam").player, &w.at(subject));
        const Vector3 start = w.at("Cam").transform().position();
        w.frames(30);
        const Transform& t = w.at("Cam").transform();
        const Vector3 toSubject = (w.at(subject).transform().position() - t.position()).normalized();
        // A dot product above 0.9999 allows less than one degree between the view direction and
        // the subject, even after 30 frames of movement.
        EXPECT_GT(Vector3::dot(t.forward(), toSubject), 0.9999f) << "it faces its subject";
        EXPECT_GT((t.position() - start).magnitude(), 0.0f) << "and moves sideways";
    }
    // In "Level7" without a shot barrel the camera only drifts, and still ends on time.
    load("Level7", "CarCameraAnimation: {}", true, false);
    EXPECT_FALSE(w.get<game::CarCameraAnimation>("Cam").player);
    w.gameSeconds(6.05);
    expectHandedBack();
}

TEST_F(CameraTest, InLevel6TheBlowEffectFollowsThePlayer) {
    load("Level6", "CarCameraAnimation: {blowEffect: Blow}");
    GameObject* blow = w.world().resolvePath("Player/Blow");
    ASSERT_NE(blow, nullptr);
    EXPECT_EQ(blow->transform().position(), w.at("Player").transform().position());
    // No frame runs between the move and the check, so the effect can follow only as a child of
    // the player, not through a position copied in an update.
    w.at("Player").transform().setPosition({3, 0, 3});
    EXPECT_EQ(blow->transform().position(), Vector3(3, 0, 3));
}

// The scene gives fingerId a 4 on purpose: the start has to overwrite loaded values with -1,
// meaning no finger, and set the area to the 1280 x 720 screen.
TEST(CameraMovementTest, TheTouchAreaIsTheWholeScreenWithNoFinger) {
    MissionWorld w;
    w.loadYaml(
        "scene: Level3\nobjects:\n  - name: Cam\n    components: [CameraMovement: {touchScreen: {fingerId: "
        "4}}]\n");
    w.frames(1);
    const auto& drag = w.get<game::CameraMovement>("Cam").touchScreen;
    EXPECT_EQ(drag.fingerId, -1);
    EXPECT_EQ(drag.areaPosition, Vector2(0, 0));
    EXPECT_EQ(drag.areaSize, Vector2(1280, 720));
}

}  // namespace
