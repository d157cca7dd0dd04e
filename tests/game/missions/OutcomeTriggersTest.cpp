// Mission outcome triggers: the finish zone on foot and the parking gauge (83 stay calls at
// 1/60 s, a clamped frame time, a gauge that resumes), the per-scene extras of "Level9" and
// "Level10", the reveal of the finish once no "Target" is left, the checkpoint's second call,
// the run points' shared count, the pursued car's destination, the people who must not be run
// over (once, and also after a paid clear, when the watches no longer lose) and the objective
// panel.
#include <gtest/gtest.h>

#include <functional>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/MissionWorld.h"
#include "game/flow/GameManager.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/CallingPhone.h"
#include "game/missions/OutcomeTriggers.h"
#include "game/missions/PedestrianTargets.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"

using namespace platform;
using game::GameManager;
using mission_support::MissionWorld;

namespace {

// Calls the trigger and collision handlers of mission objects by hand and reads the verdict from
// GameManager's static flags. Objects in the zone scene stand apart, the car at z 10 and the zone
// spanning z 27 to 33, so no stay call comes from physics and the calls can be counted exactly.
// Those flags remain set until something resets them, so tests clear them by hand to catch a
// second verdict. Scenes built on the full mission scene also have a manager, which turns a flag
// into a panel and a payment in the next frame.
std::string zoneScene(const std::string& scene) {
    return "scene: " + scene + R"(
objects:
  - name: Player
    tag: Player
    components: [BoxCollider: {}]
  - name: Car
    tag: Vehicle
    position: [0, 0, 10]
    components: [BoxCollider: {}]
  - name: Gauge
    components: [Image: {fillAmount: 0}]
  - name: Boss
    components: [Animator: {controller: boss}]
  - name: Zone
    position: [0, 0, 30]
    components:
      - BoxCollider: {isTrigger: true, size: [6, 2, 6]}
      - AudioSource: {playOnAwake: false}
      - LevelClear: {parkingImage: Gauge, boss: Boss, girlFriendSound: line_a}
)";
}

class OutcomeTest : public ::testing::Test {
  protected:
    MissionWorld w;
    void load(const std::string& text) {
        w.loadYaml(text);
        w.frames(3);  // the smoothed frame time settles at 1/60 s
    }
    Collision hitBy(const std::string& path) {
        Collision c;
        c.gameObject = &w.at(path);
        return c;
    }
    // Counts every start of the clip in the audio log, so an expected 1 also rules out a repeat.
    size_t heard(const std::string& clip) {
        auto h = engine::headlessAudio(w.world())->clipsSince(0, true);
        return static_cast<size_t>(std::count(h.begin(), h.end(), clip));
    }
};

TEST_F(OutcomeTest, ThePlayerOnFootClearsAtTheFirstStayAndOnlyOnce) {
    load(zoneScene("Level3"));
    auto& zone = w.get<game::LevelClear>("Zone");
    zone.onTriggerStay(w.get<BoxCollider>("Player"));
    EXPECT_TRUE(GameManager::LevelCleared);
    EXPECT_FALSE(zone.oneTime);
    // Cleared by hand so that a second clear would show; the spent oneTime has to block it.
    GameManager::LevelCleared = false;
    zone.onTriggerStay(w.get<BoxCollider>("Player"));
    EXPECT_FALSE(GameManager::LevelCleared);
    EXPECT_FALSE(w.get<Animator>("Boss").getBool("Stand")) << "only in Level9";
    EXPECT_EQ(zone.parkingCount, 0.0f);
}

TEST_F(OutcomeTest, TheParkingGaugeAtOneSixtiethClearsOnTheEightyThirdCall) {
    load(zoneScene("Level3"));
    // The count of 83 holds only at this frame time, so the test stops here if it differs.
    ASSERT_FLOAT_EQ(Time::smoothDeltaTime(), 1.0f / 60.0f);
    auto& zone = w.get<game::LevelClear>("Zone");
    auto& car = w.get<BoxCollider>("Car");
    // Each stay closes 1/60 of the gap to 1.2, so after n calls the gauge is 1.2 * (1 -
    // (59/60)^n). That gives about 0.898 after 82 calls and 0.903 after 83, with kParked in
    // between.
    for (int call = 1; call <= 82; ++call) zone.onTriggerStay(car);
    EXPECT_LT(zone.parkingCount, game::LevelClear::kParked);
    EXPECT_FALSE(GameManager::LevelCleared);
    EXPECT_FLOAT_EQ(w.get<Image>("Gauge").fillAmount(), zone.parkingCount);
    zone.onTriggerStay(car);
    EXPECT_GE(zone.parkingCount, game::LevelClear::kParked);
    EXPECT_TRUE(GameManager::LevelCleared);
    // The gauge keeps rising toward 1.2, and nothing else happens.
    GameManager::LevelCleared = false;
    // After 483 calls in all, the gap to 1.2 is about 0.0004, within the tolerance below.
    for (int call = 0; call < 400; ++call) zone.onTriggerStay(car);
    EXPECT_FALSE(GameManager::LevelCleared);
    EXPECT_NEAR(zone.parkingCount, 1.2f, 1e-3f);
    EXPECT_EQ(heard("line_a"), 0u) << "the parking sound is Level10's";
}

TEST_F(OutcomeTest, ALongFrameTimeIsClampedToOneAndParksAtOnce) {
    load(zoneScene("Level3"));
    Time::setTimeScale(6.0f);  // frames of 1/3 s at 6x: 2 s of game time each
    // The frame time is smoothed, so several long frames are needed before it rises above 1.
    w.frames(6, 1.0f / 3.0f);
    ASSERT_GT(Time::smoothDeltaTime(), 1.0f);
    auto& zone = w.get<game::LevelClear>("Zone");
    zone.onTriggerStay(w.get<BoxCollider>("Car"));
    // The share of the gap closed in one call is limited to 1, so the gauge lands exactly on 1.2.
    // Unlimited, a smoothed time of 2 s would carry it from 0 to 2.4.
    EXPECT_FLOAT_EQ(zone.parkingCount, 1.2f);
    EXPECT_TRUE(GameManager::LevelCleared);
}

TEST_F(OutcomeTest, ACarThatLeavesAndComesBackResumesTheGauge) {
    load(zoneScene("Level3"));
    auto& zone = w.get<game::LevelClear>("Zone");
    auto& car = w.get<BoxCollider>("Car");
    while (zone.parkingCount < 0.5f) zone.onTriggerStay(car);
    // The loop ends after 33 calls at about 0.511, well short of parked.
    const float left = zone.parkingCount;
    w.frames(120);  // away from the zone
    EXPECT_EQ(zone.parkingCount, left);
    zone.onTriggerStay(car);
    // The next call continues from the kept value, from about 0.511 to 0.522. A gauge that
    // restarted would show 0.02.
    EXPECT_FLOAT_EQ(zone.parkingCount, left + (1.2f - left) * (1.0f / 60.0f));
    EXPECT_FALSE(GameManager::LevelCleared);
}

TEST_F(OutcomeTest, ACarTaggedOnItsBodyParksThroughItsChildCollider) {
    load(zoneScene("Level3") + R"(  - name: Sedan
    tag: Vehicle
    components: [Rigidbody: {useGravity: false}]
    children:
      - name: Shell
        components: [BoxCollider: {}]
)");
    auto& zone = w.get<game::LevelClear>("Zone");
    // The collider's own object has no tag; the zone has to find "Vehicle" on the parent that
    // carries the Rigidbody. The 83 calls are the same number a directly tagged car needs.
    for (int call = 0; call < 83; ++call) zone.onTriggerStay(w.get<BoxCollider>("Sedan/Shell"));
    EXPECT_TRUE(GameManager::LevelCleared);
}

TEST_F(OutcomeTest, TheBossStandsForThePlayerOnFootOnly) {
    load(zoneScene("Level9"));
    auto& zone = w.get<game::LevelClear>("Zone");
    // 200 calls are well past the 83 that park the car, so the boss stays down even after a
    // completed parking.
    for (int i = 0; i < 200; ++i) zone.onTriggerStay(w.get<BoxCollider>("Car"));
    EXPECT_FALSE(w.get<Animator>("Boss").getBool("Stand"));
    // The car has already parked here, and the player's arrival still makes the boss stand.
    zone.onTriggerStay(w.get<BoxCollider>("Player"));
    EXPECT_TRUE(w.get<Animator>("Boss").getBool("Stand"));
}

TEST_F(OutcomeTest, TheDateIsHeardForTheCarOnly) {
    load(zoneScene("Level10"));
    auto& date = w.get<game::LevelClear>("Zone");
    date.onTriggerStay(w.get<BoxCollider>("Player"));
    EXPECT_EQ(heard("line_a"), 0u);
    // The player's clear above used up the one-time flag, so it is armed again to let the car
    // complete its own clear.
    date.oneTime = true;  // as a second zone of the same kind, reached by car
    for (int i = 0; i < 200; ++i) date.onTriggerStay(w.get<BoxCollider>("Car"));
    // The calls go on long after the gauge is full, yet the line plays once.
    EXPECT_EQ(heard("line_a"), 1u);
}

TEST_F(OutcomeTest, TheFinishIsRevealedOnceNoTargetIsLeft) {
    load(R"(
scene: Level3
objects:
  - name: Reveal
    components: [ActiveLevel: {activeLevelClear: Finish}]
  - name: Finish
    active: false
  - name: Guard
    tag: Target
)");
    EXPECT_EQ(w.get<game::ActiveLevel>("Reveal").policeCount, 1);
    EXPECT_FALSE(w.at("Finish").activeSelf());
    destroy(w.at("Guard"));
    w.frames(1);  // counted while its removal is pending: none left
    EXPECT_TRUE(w.at("Finish").activeSelf());
    // Having revealed the finish, the watcher removes itself, which takes effect by this frame.
    w.frames(1);
    EXPECT_FALSE(w.exists("Reveal"));
}

TEST_F(OutcomeTest, WithoutAnyTargetTheFirstFrameRevealsTheFinish) {
    w.loadYaml(
        "scene: Level3\nobjects:\n  - name: Reveal\n    components: [ActiveLevel: {activeLevelClear: "
        "Finish}]\n"
        "  - name: Finish\n    active: false\n");
    // Loads without the fixture's helper, because its three frames would hide a reveal that came
    // late.
    w.frames(1);
    EXPECT_TRUE(w.at("Finish").activeSelf());
}

TEST_F(OutcomeTest, TheCheckpointRingsTheSecondCallThreeSecondsAfterTheCar) {
    load(R"(
scene: Level3
objects:
  - name: Car
    tag: Vehicle
    components: [BoxCollider: {}]
  - name: Walker
    tag: Player
    components: [BoxCollider: {}]
  - name: Phone2
    active: false
    components: [Animator: {controller: phone}, AudioSource: {enabled: false, playOnAwake: false}]
  - name: Calls
    active: false
    components:
      - AudioSource: {playOnAwake: false}
      - CallingPhone: {phoneCall2: Phone2, phoneCalls: [brief, update]}
  - name: Next
    active: false
  - name: Objective
    components: [Text: {text: old}]
  - name: PauseObjective
    components: [Text: {text: old}]
  - name: Check
    components:
      - BoxCollider: {isTrigger: true}
      - CapsuleCollider: {}
      - Renderer: {}
      - HalfLevelClear: {nextObject: Next, phoneCall: Calls, updateMissionText: Objective, enterText: Kill the boss, pauseMissionText: PauseObjective}
  - name: Points
    components: [MissionPoints: {halfLevelClear: Check, checkPoint: Marker}]
  - name: Marker
)");
    auto& check = w.get<game::HalfLevelClear>("Check");
    // The marker is active in the scene text, so it is the start step of the points that hides it.
    EXPECT_FALSE(w.at("Marker").activeSelf());
    check.onTriggerEnter(w.get<BoxCollider>("Walker"));
    EXPECT_TRUE(check.oneTime) << "only a car reaches the checkpoint";
    check.onTriggerEnter(w.get<BoxCollider>("Car"));
    // The second entry comes before the delay has run out and must not disturb the call already
    // under way.
    check.onTriggerEnter(w.get<BoxCollider>("Car"));
    EXPECT_FALSE(w.get<Renderer>("Check").enabled());
    EXPECT_FALSE(w.get<CapsuleCollider>("Check").enabled());
    // 2.95 s and then 0.1 s more bracket the 3 s delay: the phone is still off at the first check
    // and on at 3.05 s.
    w.gameSeconds(2.95);
    EXPECT_FALSE(w.at("Phone2").activeSelf());
    w.gameSeconds(0.1);
    EXPECT_TRUE(w.at("Calls").activeSelf());
    EXPECT_TRUE(w.at("Next").activeSelf());
    EXPECT_TRUE(w.at("Phone2").activeSelf());
    EXPECT_TRUE(w.get<Animator>("Phone2").getBool("StartCall"));

    check.EnemyMap();
    EXPECT_EQ(w.get<Text>("Objective").text, "Kill the boss");
    EXPECT_EQ(w.get<Text>("PauseObjective").text, "Kill the boss");

    auto& points = w.get<game::MissionPoints>("Points");
    // Switched off first, so that the checks below show the call activating the checkpoint as well
    // as the marker.
    w.at("Check").setActive(false);
    points.ActiveHalfLevelClear();
    EXPECT_TRUE(w.at("Marker").activeSelf());
    EXPECT_TRUE(w.at("Check").activeSelf());
    // Hidden by hand: a second call that still worked would show the marker again.
    w.at("Marker").setActive(false);
    points.ActiveHalfLevelClear();
    EXPECT_FALSE(w.at("Marker").activeSelf()) << "once, until ActivatePoints";
    // Arms the points again, so the next call works once more.
    points.ActivatePoints();
    points.ActiveHalfLevelClear();
    EXPECT_TRUE(w.at("Marker").activeSelf());
}

// Only the second point's count can be chosen. The first one waits for the ninth arrival, which
// these tests never reach, so a loss can come only from the second point.
std::string runScene(int counterRun) {
    return R"(
scene: Level3
objects:
  - {name: Far, position: [0, 0, 100]}
  - name: Boss
    tag: Target
    components: [BoxCollider: {}, Animator: {controller: person}, MovingOnTerrain: {healthCounter: 100, runPoint2: Far, standing: true}]
  - name: Walker
    tag: Human
    components: [BoxCollider: {}, Animator: {controller: person}, MovingOnTerrain: {healthCounter: 100, runPoint2: Far, standing: true}]
  - name: Stranger
    tag: Human
    components: [BoxCollider: {}]
  - name: PointA
    components: [BoxCollider: {isTrigger: true}, RunPoint: {counterRun: 9}]
  - name: PointB
    components: [BoxCollider: {isTrigger: true}, RunPoint: {counterRun: )" +
           std::to_string(counterRun) + "}]\n";
}

TEST_F(OutcomeTest, ATargetEscapesWhenItsArrivalIsTheChosenCount) {
    load(runScene(3));
    auto& a = w.get<game::RunPoint>("PointA");
    auto& b = w.get<game::RunPoint>("PointB");
    a.onTriggerEnter(w.get<BoxCollider>("Stranger"));
    EXPECT_EQ(game::RunPoint::counter, 0) << "a runner without MovingOnTerrain is not counted";
    a.onTriggerEnter(w.get<BoxCollider>("Walker"));
    a.onTriggerEnter(w.get<BoxCollider>("Boss"));
    // Both points add to one static count, and a runner who passes two points is counted twice.
    // The boss is the second arrival here and the third at the next point, which matches that
    // point's 3.
    EXPECT_EQ(game::RunPoint::counter, 2);
    EXPECT_FALSE(GameManager::GameOver);
    b.onTriggerEnter(w.get<BoxCollider>("Boss"));
    EXPECT_EQ(game::RunPoint::counter, 3);
    EXPECT_TRUE(GameManager::GameOver);
    // The runner turns on toward its second run point.
    EXPECT_NEAR(Vector3::angle(w.at("Boss").transform().forward(), Vector3::forward()), 0.0f, 0.01f);
}

TEST_F(OutcomeTest, ATargetArrivingTooEarlyNeverEscapesAtThatPoint) {
    load(runScene(3));
    auto& b = w.get<game::RunPoint>("PointB");
    b.onTriggerEnter(w.get<BoxCollider>("Walker"));
    // The count is 2 here, and the point loses only when a target is exactly the third arrival.
    // The walker uses up the third place, so the boss's return as the fourth comes too late.
    b.onTriggerEnter(w.get<BoxCollider>("Boss"));  // the second arrival: nothing
    EXPECT_FALSE(GameManager::GameOver);
    b.onTriggerEnter(w.get<BoxCollider>("Walker"));  // the third is not a target
    b.onTriggerEnter(w.get<BoxCollider>("Boss"));    // the fourth is past the count
    EXPECT_EQ(game::RunPoint::counter, 4);
    EXPECT_FALSE(GameManager::GameOver);
}

TEST(OutcomeTriggers, ThePursuedCarsArrivalWinsLevel13AndLosesElsewhere) {
    for (const auto& [scene, wins] : {std::pair{"Level13", true}, std::pair{"Level5", false}}) {
        SCOPED_TRACE(scene);
        // A new world for each scene keeps the verdict of the first from reaching the second.
        MissionWorld m;
        m.loadYaml(std::string("scene: ") + scene + R"(
objects:
  - name: Opponent
    tag: OpponentCar
    components: [BoxCollider: {}]
  - name: Player
    tag: Player
    components: [BoxCollider: {}]
  - name: End
    components: [BoxCollider: {isTrigger: true}, LevelFailChase: {}]
)");
        m.frames(1);
        auto& end = m.get<game::LevelFailChase>("End");
        // The player's own arrival decides nothing; the trigger answers to the pursued car's tag.
        end.onTriggerEnter(m.get<BoxCollider>("Player"));
        EXPECT_FALSE(GameManager::LevelCleared || GameManager::GameOver);
        end.onTriggerEnter(m.get<BoxCollider>("Opponent"));
        EXPECT_EQ(GameManager::LevelCleared, wins);
        EXPECT_EQ(GameManager::GameOver, !wins);
    }
}

// The referee's mission scene with a person who must not be run over.
std::string girlFriendScene() {
    // The added objects continue the list that ends the mission scene's text, so that text has to
    // end inside its objects. The templates come last, which lets a test insert more objects just
    // before them.
    return flow_support::missionScene("Level3") + R"(
  - name: Car
    tag: Vehicle
  - name: Girl
    position: [3, 0, 4]
    components: [BoxCollider: {}, KillGirlFriend: {ragdObject: Ragdoll}]
  - name: First
    position: [-3, 0, 4]
    components: [BoxCollider: {}, Kil1stLevel: {ragd: Ragdoll}]
templates:
  - name: Ragdoll
    tag: Ragdoll
)";
}

TEST_F(OutcomeTest, APersonRunOverDiesOnceAndLosesTheMission) {
    load(girlFriendScene());
    const Collision hit = hitBy("Car");
    for (const char* who : {"Girl", "First"}) {
        SCOPED_TRACE(who);
        // Reset for each person, or the first loss would make the second check pass by itself.
        GameManager::GameOver = false;
        auto& person = w.at(who);
        // Three contacts arrive before any frame runs, so the person is still present for all of
        // them and has to ignore the later ones itself. Every behaviour is called because the two
        // people carry different components.
        for (int i = 0; i < 3; ++i)
            for (Component* c : person.components())
                if (auto* b = dynamic_cast<Behaviour*>(c)) b->onCollisionEnter(hit);
        EXPECT_TRUE(GameManager::GameOver);
        w.frames(1);
        EXPECT_FALSE(w.exists(who));
    }
    // One ragdoll for each person, not one for each contact, which would make six. The assertion
    // also guards the index below.
    ASSERT_EQ(findAllWithTag("Ragdoll").size(), 2u);
    EXPECT_EQ(findAllWithTag("Ragdoll")[0]->transform().position(), Vector3(3, 0, 4));
}

TEST_F(OutcomeTest, ARunOverInTheFrameOfAClearLoses) {
    load(girlFriendScene());
    // Both flags are set before the manager's next frame, so it sees a clear and a loss together
    // and has to choose the loss.
    GameManager::LevelCleared = true;  // a finish zone reached in this frame
    w.get<game::KillGirlFriend>("Girl").onCollisionEnter(hitBy("Car"));
    EXPECT_TRUE(GameManager::GameOver);
    w.frames(1);
    EXPECT_TRUE(w.panelOpen("Canvas/Lost"));
    EXPECT_FALSE(w.panelOpen("Canvas/Cleared"));
}

// After a paid clear the player's own fatal acts still lose; the mission's watches do not.
TEST_F(OutcomeTest, AfterAPaidClearOnlyThePlayersOwnActsLose) {
    std::string scene = girlFriendScene();
    // Inserted ahead of the templates, because objects appended at the end would be read as
    // templates.
    scene.insert(scene.find("templates:"), R"(  - name: Opponent
    tag: OpponentCar
    components: [BoxCollider: {}]
  - name: End
    components: [BoxCollider: {isTrigger: true}, LevelFailChase: {}]
)");
    // The action looks its objects up only when called, so it finds those of the scene loaded for
    // its own case. The cause is the exact text expected in lossCause, empty when the act does not
    // lose.
    struct Case {
        const char* act;
        std::function<void()> happen;
        bool loses;
        const char* cause;
    };
    const Case cases[] = {
        {"Marco run over", [&] { w.get<game::Kil1stLevel>("First").onCollisionEnter(hitBy("Car")); }, true,
         "runOver:First"},
        {"the girl run over", [&] { w.get<game::KillGirlFriend>("Girl").onCollisionEnter(hitBy("Car")); },
         true, "runOver:Girl"},
        {"the pursued car arrives",
         [&] { w.get<game::LevelFailChase>("End").onTriggerEnter(w.get<BoxCollider>("Opponent")); }, false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        // The stored cash outlives a scene, so without this the second case would see 400 instead
        // of 200.
        game::keys::Cash.set(0);
        load(scene);
        EXPECT_FALSE(GameManager::runDecided());
        GameManager::LevelCleared = true;
        EXPECT_TRUE(GameManager::runDecided()) << "a requested clear stops the watches";
        w.frames(1);  // the clear is handled and paid
        ASSERT_EQ(game::keys::Cash.get(), 200);
        c.happen();
        EXPECT_EQ(GameManager::GameOver, c.loses);
        // The last case expects an empty cause right after one that left "runOver:Girl", so
        // loading a scene also has to clear it.
        EXPECT_EQ(GameManager::lossCause, c.cause);
        // Several frames give a late loss or a second payment time to show.
        w.frames(40);
        EXPECT_EQ(w.panelOpen("Canvas/Lost"), c.loses);
        EXPECT_EQ(game::keys::Cash.get(), 200) << "paid once, never taken back";
    }
}

TEST_F(OutcomeTest, ACheckpointWithoutItsMarkerIsNeverArmed) {
    load(R"(
scene: Level3
objects:
  - name: Points
    components: [MissionPoints: {halfLevelClear: Check}]
  - name: Check
    active: false
)");
    auto& points = w.get<game::MissionPoints>("Points");
    // The checkpoint itself is present, but arming comes after the marker is needed, so the flag
    // stays false and the call below does nothing.
    EXPECT_FALSE(points.activePoints) << "the start step stopped at the missing marker";
    points.ActiveHalfLevelClear();
    EXPECT_FALSE(w.at("Check").activeSelf());
}

TEST_F(OutcomeTest, TheObjectivePanelSlidesInAndOut) {
    load(R"(
scene: Level3
objects:
  - name: Objective
    components: [CanvasGroup: {}, Animator: {controller: objective}, MissionObjective: {infoButton: Info}]
  - name: Info
)");
    auto& objective = w.get<game::MissionObjective>("Objective");
    objective.StartMissionObjective();
    EXPECT_TRUE(w.get<Animator>("Objective").getBool("StartMission"));
    // The info button is hidden while the panel is shown and returns when it slides out.
    EXPECT_FALSE(w.at("Info").activeSelf());
    objective.EndMissionObjective();
    EXPECT_FALSE(w.get<Animator>("Objective").getBool("StartMission"));
    EXPECT_TRUE(w.at("Info").activeSelf());
}

}  // namespace
