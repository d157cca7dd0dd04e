// The mission clock on a mission scene, the count-up clock, the checkpoint chain, the finish and
// lap counters, the distance table, and the racing classes as the registry lists them.
#include <gtest/gtest.h>

#include "game/FlowWorld.h"
#include "game/flow/GameManager.h"
#include "game/racing/CheckPoints.h"
#include "game/racing/CheckPointsCleared.h"
#include "game/racing/Lapcounter.h"
#include "game/racing/Timer.h"
#include "game/racing/TrafficControler.h"
#include "game/racing/finishposition.h"
#include "game/racing/setTimerText.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"

using namespace platform;
using flow_support::FlowWorld;
using game::GameManager;
using game::Timer;

namespace {

// Checks the registry's view of the racing classes, then runs their clocks and counters in small
// scenes written as YAML text. The clock tests load a scene, step it frame by frame and read the
// label, the remaining time and the static flags on GameManager, which the tests also set by hand
// to stand in for an outcome. The checkpoint and counter tests call onTriggerEnter directly with a
// tagged collider, so no object has to move. Most expected values depend on how much time has
// passed, so the order of frame steps and checks matters.
TEST(RacingTypes, FieldsAreRegisteredInDeclarationOrder) {
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"MainMenu", {"LoadingPanel",    "SettingPanel",   "mainfooter",     "selection",
                      "selectiongarage", "fillimage",      "lowcash",        "purchasebtn",
                      "buyfirst",        "LevelSelection", "TrackSelection", "ModeSelectionPanel",
                      "QuitPanel",       "musicOn",        "musicOff",       "musiccube",
                      "buttonsound",     "StartDrive",     "Truck",          "Truckinfo",
                      "lockoff",         "jobinfo",        "cash",           "cash2",
                      "cash3",           "cash4",          "cash5",          "counter",
                      "testMode",        "isQuit",         "noescape",       "startload"}},
        {"gameplan",
         {"lvlcomp",
          "lvlfail",
          "PausePanel",
          "controls",
          "adshow",
          "racecar",
          "playercam",
          "rb",
          "cam",
          "Rival1",
          "RivalPositionTransform",
          "RivalTargetPosition",
          "PlayerPositionTransform",
          "TargetPosition",
          "FinishLine",
          "CamPositionTransform",
          "CamTargetPosition",
          "cash",
          "timertext",
          "countGo",
          "starttime",
          "countdownText"}},
        {"testtimer",
         {"countGo",
          "lapcountertext",
          "scoreautocounter",
          "percision",
          "cars",
          "torphy",
          "complete",
          "body",
          "refv",
          "racecar",
          "lvlcomp",
          "PausePanel",
          "controls",
          "Track1",
          "Track2",
          "Lap",
          "Finish",
          "carbody",
          "lapcountertextobj",
          "cash",
          "precisionpoint",
          "highscoreanimlenght",
          "t",
          "position",
          "lapcounteron",
          "countdownText"}},
        {"Timer", {"LevelTime", "timer", "OneTime", "myText", "min", "sec"}},
        {"setTimerText", {"myText", "timer", "minutes", "seconds"}},
        {"CheckPoints", {"counter", "checkPoints", "checkPointsMap"}},
        {"CheckPointsCleared", {"oneTime", "levelClearedCheckPoint"}},
        {"finishposition", {"positioncounter"}},
        {"Lapcounter", {"positioncounter", "lapcounter"}},
        {"TrafficControler", {"Vehicles", "dist"}},
        {"CrossingLine", {"owed"}},
    };
    for (const Case& c : cases) {
        // An unregistered type ends the whole test here, before its field names are asked for. The
        // op checks further down rely on this, as they dereference find() without a check of their
        // own.
        ASSERT_NE(Registry::instance().find(c.type), nullptr) << c.type;
        // Whole vectors are compared, so an added, removed, renamed or moved field fails, not just
        // an absent one.
        EXPECT_EQ(flow_support::fieldNames(c.type), c.fields) << c.type;
    }
    // The operations scenes and timed calls reach by name.
    const std::pair<const char*, std::vector<const char*>> ops[] = {
        {"MainMenu",
         {"ModeSelectionOnOff",
          "TrackSelectionOnOff",
          "Setting",
          "TruckSelectionOnOff",
          "levelselection",
          "Signglelap",
          "ChampioshipLoading",
          "FreeRun",
          "BasicProTrack",
          "StartRace",
          "Play",
          "right",
          "left",
          "CarSelection",
          "BuyCar",
          "offpanels",
          "soundOnButtonMethod",
          "soundOffButtonMethod",
          "Yes",
          "No",
          "backtomainhome",
          "rateus",
          "MoreGames",
          "Share",
          "getcash"}},
        {"gameplan",
         {"dokin", "offkin", "reenable", "decrement", "levelfail", "levelcomp", "Pause", "resume", "next",
          "restart", "mainmenu", "Countdown"}},
        {"testtimer", {"offkin", "levelcomp", "Pause", "resume", "next", "restart", "mainmenu", "Countdown"}},
        {"Timer", {"StartTimer"}},
        {"CheckPoints", {"UpdateCheckPoint"}},
    };
    for (const auto& [type, names] : ops)
        for (const char* op : names)
            EXPECT_NE(Registry::instance().find(type)->op(op), nullptr) << type << "." << op;
    std::vector<std::string> statics;
    // Statics of other owners are skipped, but the order of the rest is kept, so gameplan's two
    // must be listed before Timer's.
    for (const StaticInfo& s : Registry::instance().statics())
        if (s.owner == "gameplan" || s.owner == "Timer") statics.push_back(s.fullName);
    EXPECT_EQ(statics, (std::vector<std::string>{"gameplan.compBox", "gameplan.brakezone", "Timer.start"}));
}

TEST(MissionClockText, TwoDigitMinutesAndSecondsNeverNegative) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded: 59.99 stays 00:59 and 0.4 is already 00:00. A time below
    // zero is shown as zero.
    for (Case c : {Case{90.5f, "01:30"}, Case{1.0f, "00:01"}, Case{0.4f, "00:00"}, Case{-3.0f, "00:00"},
                   Case{600.0f, "10:00"}, Case{59.99f, "00:59"}})
        EXPECT_EQ(Timer::clockText(c.seconds), c.text) << c.seconds;
}

// A mission scene with the clock on a label of its own.
class MissionClockTest : public ::testing::Test {
  protected:
    FlowWorld w;
    // Loads a fresh scene and runs one frame, so on return the label shows the full level time
    // while the timer has already lost that frame.
    void run(float levelTime) {
        // The added text is one more entry of the objects list, so the mission scene's text has to
        // end inside that list and use the same indentation.
        w.loadYaml(flow_support::missionScene(7) +
                   "  - name: Clock\n    components: [Text: {}, Timer: {LevelTime: " +
                   std::to_string(levelTime) + "}]\n");
        w.frames(1);
    }
    // Looked up again on each call, because a test that loads several scenes would otherwise hold
    // a clock of the scene before.
    Timer& clock() { return w.get<Timer>("Clock"); }
    const std::string& label() { return w.get<Text>("Clock").text; }
};

TEST_F(MissionClockTest, ASecondOrLessLosesTheMissionInTheFirstFrame) {
    // The loss comes at one second left, not at zero, so a level time of exactly 1 is lost as soon
    // as the clock first runs.
    for (float levelTime : {1.0f, 0.5f, 0.0f}) {
        run(levelTime);
        EXPECT_TRUE(Timer::start_);
        EXPECT_TRUE(GameManager::GameOver) << levelTime;
        EXPECT_FALSE(clock().OneTime);
        // The flag is set in the first frame, but the panel is checked only after a second one,
        // which gives the referee a frame to see it.
        w.frames(1);
        EXPECT_TRUE(w.panelOpen("Canvas/Lost")) << "the referee handles the loss";
        // Even the 1.0 case reads 00:00 by now: the first frame drew 00:01 and then took its time
        // off, leaving less than a second for the second frame to draw.
        EXPECT_EQ(label(), "00:00");
    }
}

TEST_F(MissionClockTest, TheLossComesInTheFrameThatBringsTheClockDownToOneSecond) {
    constexpr float kStep = 1.0f / 64;  // exact in binary: the clock lands on 1.0 without rounding
    for (int k : {1, 2, 3}) {
        // to_string writes six decimals, just enough for these values: 1.015625, 1.03125 and
        // 1.046875 reach the scene unrounded. A finer step would be cut off and could move the
        // loss by a frame.
        w.loadYaml(flow_support::missionScene(7) +
                   "  - name: Clock\n    components: [Text: {}, Timer: {LevelTime: " +
                   std::to_string(1.0f + k * kStep) + "}]\n");
        for (int frame = 1; frame <= k; ++frame) {
            w.frames(1, kStep);
            // With k = 3 the clock goes 1.03125, 1.015625, 1.0, and only the third frame loses.
            // The flag must also be down again after the reload, since the previous k left it set.
            EXPECT_EQ(GameManager::GameOver, frame == k) << k << " at frame " << frame;
        }
    }
}

TEST_F(MissionClockTest, TheMissionIsLostWithOneSecondShowing) {
    run(3.0f);
    EXPECT_EQ(label(), "00:03");
    // With the first frame already spent, about 1.08 s remain after this, just above the limit.
    w.seconds(1.9f);
    EXPECT_FALSE(GameManager::GameOver);
    // The label is drawn before the frame's time comes off: the loss comes while it shows 00:01.
    while (!GameManager::GameOver && w->timeState().unscaledTime < 3.0) w.frames(1);
    // The loop above also gives up at 3 s of unscaled time, so this check tells a real loss from a
    // clock that never fired.
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_EQ(label(), "00:01");
    // It stops there, never below 0, and fires once.
    GameManager::GameOver = false;
    // The flag was lowered by hand, so a clock that fired again in these 3 s would raise it.
    w.seconds(3.0f);
    EXPECT_FALSE(GameManager::GameOver);
    EXPECT_GE(clock().timer, 0.0f);
}

TEST_F(MissionClockTest, AClearedRunStopsTheClock) {
    run(30.0f);
    w.seconds(1.0f);
    GameManager::LevelCleared = true;
    // Two frames let the cleared state take effect before the remaining time is sampled; sampling
    // earlier could catch the clock still moving.
    w.frames(2);
    EXPECT_TRUE(w.panelOpen("Canvas/Cleared"));
    const float left = clock().timer;
    // Longer than the time left, so a clock that kept running would reach its limit and lose the
    // mission.
    w.seconds(30.0f);
    EXPECT_FLOAT_EQ(clock().timer, left);
    EXPECT_FALSE(GameManager::GameOver) << "a cleared mission is not lost afterwards";
    EXPECT_FALSE(w.panelOpen("Canvas/Lost"));
}

TEST_F(MissionClockTest, TheMissionGamesPauseAllButStopsIt) {
    run(30.0f);
    const float before = clock().timer;
    // The paused scale is tiny rather than zero: over the next 60 s the clock may lose at most
    // 0.001 s, while at full speed it would have run out.
    Time::setTimeScale(GameManager::kPausedTimeScale);
    w.seconds(60.0f);
    EXPECT_NEAR(clock().timer, before, 0.001f);
    // The first frame left slightly under 30 s, and since the label cuts off fractions it shows 29
    // from the next frame on.
    EXPECT_EQ(label(), "00:29");
}

TEST(CountUpClock, ShowsMinutesAndSecondsElapsed) {
    FlowWorld w;
    w.loadYaml("scene: S1\nobjects: [{name: Clock, components: [Text: {}, setTimerText: {}]}]\n");
    // Steps of 0.1 s add up with rounding error; the extra 0.4 s keeps the sum well away from the
    // changes at 75 and 76 seconds.
    w.seconds(75.4f, 0.1f);
    EXPECT_EQ(w.get<Text>("Clock").text, "01:15");
    EXPECT_FLOAT_EQ(w.get<game::setTimerText>("Clock").minutes, 1.0f);
}

// Checkpoints and map markers are paired by index, A with M0 and so on. All six load active, so
// hiding the later ones is the chain's own work, while Done is loaded hidden.
const char* kChain = R"(
scene: S1
objects:
  - {name: Done, active: false}
  - name: Chain
    components: [CheckPoints: {checkPoints: [Chain/A, Chain/B, Chain/EndPoint], checkPointsMap: [M0, M1, M2]}]
    children:
      - {name: A, components: [BoxCollider: {isTrigger: true}, CheckPointsCleared: {oneTime: true}]}
      - {name: B, components: [BoxCollider: {isTrigger: true}, CheckPointsCleared: {}]}
      - {name: EndPoint, components: [BoxCollider: {isTrigger: true}, CheckPointsCleared: {levelClearedCheckPoint: Done}]}
  - {name: M0}
  - {name: M1}
  - {name: M2}
  - {name: Car, tag: Vehicle, components: [BoxCollider: {}]}
  - {name: Walker, tag: Player, components: [BoxCollider: {}]}
)";

TEST(CheckPointChain, OnlyTheNextCheckpointShowsAndTheEndPointClearsTheLevel) {
    FlowWorld w;
    w.loadYaml(kChain);
    w.frames(1);
    // One digit per object, in the order A, B, EndPoint, M0, M1, M2, Done: "1001000" means that
    // only A and its marker M0 are active.
    auto shown = [&] {
        std::string s;
        for (const char* p : {"Chain/A", "Chain/B", "Chain/EndPoint", "M0", "M1", "M2", "Done"})
            s += w.at(p).activeSelf() ? "1" : "0";
        return s;
    };
    auto pass = [&](const char* checkpoint, const char* by) {
        w.get<game::CheckPointsCleared>(checkpoint).onTriggerEnter(*w.at(by).getComponent<Collider>());
    };
    EXPECT_EQ(shown(), "1001000");
    pass("Chain/A", "Walker");  // not a vehicle: only the log line
    EXPECT_EQ(shown(), "1001000");
    // The walker's object name is not "Player", so finding that word shows that the log line
    // carries the tag.
    EXPECT_TRUE(w.logged("Player"));
    pass("Chain/A", "Car");
    // The counter moved from 0 to 1: A and M0 went off, B and M1 came on.
    EXPECT_EQ(shown(), "0100100");
    EXPECT_TRUE(w.get<game::CheckPointsCleared>("Chain/B").oneTime);
    pass("Chain/B", "Car");
    EXPECT_EQ(shown(), "0010010");
    pass("Chain/EndPoint", "Car");
    EXPECT_EQ(shown(), "0000011") << "the end point hides itself and shows the level-cleared object";
    // The end point does not advance the chain, so the counter stays on the last index and M2
    // remained visible above.
    EXPECT_EQ(w.get<game::CheckPoints>("Chain").counter, 2);
    // Past the last index every checkpoint and marker is hidden.
    w.get<game::CheckPoints>("Chain").UpdateCheckPoint();
    // The counter is now 3, beyond both arrays. Done stays on because it belongs to neither of
    // them.
    EXPECT_EQ(shown(), "0000001");
}

TEST(FinishAndLapCounters, CountRivalsAndThePlayerApart) {
    FlowWorld w;
    w.loadYaml(R"(
scene: S1
objects:
  - {name: Line, components: [finishposition: {positioncounter: 9}, Lapcounter: {positioncounter: 4, lapcounter: 2}]}
  - {name: Rival, tag: Rival, components: [BoxCollider: {}]}
  - {name: Player, tag: Player, components: [BoxCollider: {}]}
)");
    w.frames(1);
    auto& finish = w.get<game::finishposition>("Line");
    auto& laps = w.get<game::Lapcounter>("Line");
    // The scene loads 9, 4 and 2, so zeros here prove that the counters are reset at the start
    // instead of going on from saved values.
    EXPECT_EQ(finish.positioncounter, 0);
    EXPECT_EQ(laps.positioncounter, 0);
    EXPECT_EQ(laps.lapcounter, 0);
    Collider& rival = *w.at("Rival").getComponent<Collider>();
    Collider& player = *w.at("Player").getComponent<Collider>();
    // Two rival and three player crossings, interleaved and given to both components. The totals
    // differ, so a counter that watched the wrong tag would show it.
    for (Collider* c : {&rival, &player, &rival, &player, &player}) {
        finish.onTriggerEnter(*c);
        laps.onTriggerEnter(*c);
    }
    EXPECT_EQ(finish.positioncounter, 2);
    EXPECT_EQ(laps.positioncounter, 2);
    EXPECT_EQ(laps.lapcounter, 3);
}

TEST(TrafficDistances, FollowTheVehiclesEveryFrame) {
    FlowWorld w;
    w.loadYaml(R"(
scene: S1
objects:
  - {name: Control, position: [1, 0, 0], components: [TrafficControler: {Vehicles: [A, B]}]}
  - {name: A, position: [4, 4, 0]}
  - {name: B, position: [1, 0, -2]}
)");
    w.frames(1);
    auto& control = w.get<game::TrafficControler>("Control");
    // Distances keep the order of Vehicles. A is (3, 4, 0) away from Control, which gives 5, and B
    // is 2 away along z; both are exact in floats, so plain equality works.
    EXPECT_EQ(control.dist, (std::vector<float>{5.0f, 2.0f}));
    w.at("B").transform().setPosition(Vector3(1, 0, 9));
    w.frames(1);
    EXPECT_FLOAT_EQ(control.dist[1], 9.0f);
}

}  // namespace
