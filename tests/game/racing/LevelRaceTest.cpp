// The level race on the shipped race scene: the clock, the start positions, the finish and the fail
// zones with the outcome latched, the pause during the slow-motion finish, and the choice of the
// race controller.
#include <gtest/gtest.h>

#include "game/racing/RaceWorld.h"
#include "game/racing/gameplan.h"
#include "game/racing/testtimer.h"
#include "kits/vehicles/VehicleController.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"

using namespace platform;
using game::gameplan;
using racing_support::RaceWorld;

namespace {

// Opens the shipped race scene with chosen stored values and drives the level race through its
// gameplan component on Player. Zones are entered by calling onTriggerEnter with the zone's
// collider, and the clock is often set by hand, so no test has to drive a lap. After a finish the
// game runs at half speed, and the waits are in real seconds, so 3 s of game time take 6 s here.
// The first outcome, won or lost, has to hold against all later calls, and much of the file tries
// to break that.
class LevelRaceTest : public ::testing::Test {
  protected:
    RaceWorld w;
    void race(int level, std::map<std::string, int> more = {}) {
        // These two entries override whatever the caller passed, so every race opened here is a
        // level race.
        more["level"] = level;
        more["RaceController"] = 1;
        w.open("Game Play 1", more);
    }
    // Fetched anew on each call, since opening the scene again replaces the component; don't keep
    // the reference across a race() call.
    gameplan& plan() { return w.get<gameplan>("Player"); }
    void enter(const std::string& zone) { plan().onTriggerEnter(w.collider(zone)); }
};

TEST(LevelRaceClock, ShowsMinutesAndTwoDigitSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Unlike the mission clock, minutes have no leading zero: 65 gives 1:05.
    for (Case c : {Case{130, "2:10"}, Case{180, "3:00"}, Case{65, "1:05"}, Case{60, "1:00"}, Case{9, "0:09"},
                   Case{0, "0:00"}})
        EXPECT_EQ(gameplan::clockText(c.seconds), c.text) << c.seconds;
}

TEST_F(LevelRaceTest, LevelsSevenAndEightGiveThreeMinutes) {
    for (int level = 1; level <= 10; ++level) {
        race(level);
        EXPECT_EQ(plan().starttime, level == 7 || level == 8 ? 180 : 130) << level;
    }
}

TEST_F(LevelRaceTest, TheLevelPlacesBothCarsAndShowsOnlyItsFinish) {
    // The first and the last level of each track, and one between.
    for (int level : {1, 4, 5, 6, 10}) {
        race(level);
        const std::string n = std::to_string(level);
        const Vector3 start = w.at("Starts/PlayerStart" + n).transform().position();
        EXPECT_LT(Vector3::distance(w.at("Player").transform().position(), start), 0.2f) << level;
        // Levels 1 to 5 run on the first track and 6 to 10 on the second, so the rival's start
        // sits under a different parent.
        const std::string rivalStart = std::string(level <= 5 ? "Track1" : "Track2") + "/Path/RivalStart" + n;
        const Vector3 rivalAt = w.at(rivalStart).transform().position();
        // The rival may already have rolled a step along its line; other starts lie 60 m away or more.
        EXPECT_LT(Vector3::distance(w.at("Rival1").transform().position(), rivalAt), 1.0f) << level;
        for (int l = 1; l <= 10; ++l)
            EXPECT_EQ(w.shown("Levels/Level" + std::to_string(l)), l == level) << level << ": " << l;
        EXPECT_FALSE(w.shown("Rivals/Car1")) << "the track race's grid stays away";
    }
}

TEST_F(LevelRaceTest, ALevelOutsideTheArraysLeavesTheSceneAndLogsOnce) {
    // Where the scene itself puts the car; a level without a start position must leave it there.
    const Vector3 grid = Vector3(236, 0.7f, -97);
    for (int level : {0, 11, 14}) {
        race(level);
        EXPECT_LT(Vector3::distance(w.at("Player").transform().position(), grid), 0.2f) << level;
        EXPECT_EQ(w.logCount("gameplan: level " + std::to_string(level) + " has no start position"), 1);
        for (int l = 1; l <= 10; ++l) EXPECT_FALSE(w.shown("Levels/Level" + std::to_string(l)));
    }
    // A scene whose arrays are shorter than the level.
    Prefs::setInt("level", 5);
    // Opened without values of its own, so the level stored just above is the one that counts.
    w.open("Game Play 1");
    plan().PlayerPositionTransform.resize(3);
    // open already ran start with full arrays, so it is called again by hand to meet the shortened
    // one. Level 5 reads index 4, past the three elements left.
    plan().start();
    EXPECT_EQ(w.logCount("gameplan.PlayerPositionTransform: no element 4 (array of 3)"), 1);
}

TEST_F(LevelRaceTest, TheClockTurnsBlueAtAMinuteAndRedAtTwentySeconds) {
    race(1);
    auto& clock = w.get<Text>("Canvas/HUD/Clock");
    EXPECT_EQ(clock.text, "2:10");
    struct Case {
        int left;
        Color color;
    };
    const Color white = Color::white(), blue(0, 0, 1, 1), red(1, 0, 0, 1);
    // Both sides of each limit: 61 leaves the label alone, 60 turns it blue, 21 is still blue and
    // 20 is red.
    for (Case c : {Case{61, white}, Case{60, blue}, Case{21, blue}, Case{20, red}, Case{1, red}}) {
        plan().starttime = c.left;
        w.frames(1);
        EXPECT_EQ(clock.color, c.color) << c.left;
        clock.color = white;  // above 60 the label keeps whatever colour it has
    }
}

TEST_F(LevelRaceTest, TheVehicleIsHeldFromSevenTenthsToFourSeconds) {
    race(1);
    auto& body = w.get<Rigidbody>("Player");
    // The samples fall at 0.6, 0.8, 3.9 and 4.1 s, a tenth to either side of the two changes.
    w.seconds(0.6f);
    EXPECT_FALSE(body.isKinematic);
    w.seconds(0.2f);
    EXPECT_TRUE(body.isKinematic);
    w.seconds(3.1f);
    EXPECT_TRUE(body.isKinematic);
    w.seconds(0.2f);
    EXPECT_FALSE(body.isKinematic);
}

TEST_F(LevelRaceTest, AFinishWithOneSecondLeftCompletesAndPaysOnce) {
    race(10, {{"cash", 7}});
    plan().starttime = 1;
    enter("Levels/Level10/FinishLine");
    // The win is latched and the next level unlocked at the line itself; the money and the
    // complete screen follow after the delay.
    EXPECT_TRUE(gameplan::compBox);
    EXPECT_EQ(w.key("Level11"), 1) << "level 10 unlocks level 11";
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(w.shown("Canvas/Controls"));
    // A second finish, a fail zone and the clock at 0 change nothing.
    enter("Levels/Level10/FinishLine");
    enter("Levels/Level10/FailZone");
    // Two real seconds are one game second at half speed, enough to use up the clock but not the
    // delay before the complete screen.
    w.seconds(2.0f);  // the clock reaches 0 meanwhile
    EXPECT_EQ(plan().starttime, 0);
    EXPECT_FALSE(w.shown("Canvas/Fail"));
    EXPECT_FALSE(w.shown("Canvas/Complete"));
    // 6.5 real seconds have now passed since the finish, which is 3.25 of game time.
    w.seconds(4.5f);  // 3 s of game time at half speed after the finish
    EXPECT_TRUE(w.shown("Canvas/Complete"));
    EXPECT_FALSE(w.shown("Canvas/Fail"));
    // The 7 from the store plus a single payment of 300.
    EXPECT_EQ(w.key("cash"), 307);
    plan().levelcomp();  // called again by name: still paid once
    enter("Levels/Level10/FinishLine");
    w.seconds(4.0f);
    EXPECT_EQ(w.key("cash"), 307);
    EXPECT_TRUE(w.get<Rigidbody>("Player").isKinematic);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
}

TEST_F(LevelRaceTest, AFailZoneOrTheClockEndsTheRace) {
    race(2);
    enter("Levels/Level2/FailZone");
    EXPECT_TRUE(w.shown("Canvas/Fail"));
    // A loss stops time at once, unlike a win, which only slows it.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_FALSE(plan().adshow);
    // Time stands still: nothing after the fail can finish the race.
    w.frames(5);
    EXPECT_EQ(w.key("Level3"), 0);

    race(3);
    // Reaching zero loses the race in the next frame, without any zone.
    plan().starttime = 0;
    w.frames(1);
    EXPECT_TRUE(w.shown("Canvas/Fail"));
    enter("Levels/Level3/FinishLine");
    EXPECT_EQ(w.key("Level4"), 0) << "a lost race is not completed afterwards";
    EXPECT_FALSE(gameplan::compBox);
}

TEST_F(LevelRaceTest, LeavingBetweenTheFinishAndThePaymentPaysNothing) {
    // The first and the last level; the pause panel's buttons and the complete screen's next.
    for (int level : {1, 10})
        for (void (gameplan::*leave)() : {&gameplan::next, &gameplan::restart, &gameplan::mainmenu}) {
            // Each pass starts from an empty store, so cash and unlocked levels from the pass
            // before can't blur the result.
            Prefs::deleteAll();
            race(level, {{"cash", 4}});
            enter("Levels/Level" + std::to_string(level) + "/FinishLine");
            // 5.9 real seconds are 2.95 of game time, with the payment due at 3.
            w.seconds(5.9f);  // just short of the payment at half speed
            EXPECT_EQ(w.key("cash"), 4) << level;
            plan().Pause();
            (plan().*leave)();
            // A scene change takes effect in the next frame, so the active scene's name is read
            // after it.
            w.frames(1);
            const std::string scene = SceneManager::activeSceneName();
            // Long enough for a payment that outlived the old scene to arrive in the new one.
            w.seconds(8.0f);
            EXPECT_EQ(w.key("cash"), 4) << level << " " << scene;
            // compBox is static and outlives the scene, so a restart has to clear it or the new
            // race would count as already won.
            if (scene == "Game Play 1") EXPECT_FALSE(gameplan::compBox) << "a restart races afresh";
        }
}

TEST_F(LevelRaceTest, LevelcompCalledByNamePaysOnceButNeverALostRace) {
    race(1, {{"cash", 5}});
    // Called directly, it needs no finish line and no delay: the panel opens and 300 is paid at
    // once.
    plan().levelcomp();
    EXPECT_TRUE(w.shown("Canvas/Complete"));
    EXPECT_EQ(w.key("cash"), 305);
    EXPECT_FALSE(plan().adshow);
    plan().levelcomp();
    plan().levelfail();
    EXPECT_EQ(w.key("cash"), 305);
    EXPECT_FALSE(w.shown("Canvas/Fail")) << "a completed race is not lost afterwards";
    // The same calls in the other order: once the loss comes first, completing the race has no
    // effect.
    race(1, {{"cash", 5}});
    plan().levelfail();
    plan().levelcomp();
    EXPECT_EQ(w.key("cash"), 5);
    EXPECT_FALSE(w.shown("Canvas/Complete"));
}

TEST_F(LevelRaceTest, PauseDuringTheSlowMotionFinishHoldsThePaymentUntilResume) {
    race(1);
    enter("Levels/Level1/FinishLine");
    // Half a game second of the 3 s delay is used up, leaving 2.5.
    w.seconds(1.0f);
    plan().Pause();
    EXPECT_EQ(w.key("selectionopen"), 0);
    EXPECT_TRUE(w.shown("Canvas/Pause"));
    w.seconds(10.0f);
    EXPECT_EQ(w.key("cash"), 0);
    plan().resume();
    // Resume returns to full speed, not to the slow motion that was interrupted.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    // At full speed the remaining 2.5 s pass in 2.5 real seconds, so this wait just covers them.
    w.seconds(2.6f);
    EXPECT_EQ(w.key("cash"), 300);
}

TEST_F(LevelRaceTest, TheCountdownRoutineColoursItsLastSteps) {
    race(1);
    plan().Countdown();
    auto& label = w.get<Text>("Canvas/HUD/Countdown");
    std::vector<std::string> seen;
    // Each pass reads the label one frame after a step and then waits a second. The extra frames
    // add up over six passes but stay well short of a whole step.
    for (int i = 0; i < 6; ++i) {
        w.frames(1);
        seen.push_back(label.text);
        if (label.text == "1") EXPECT_EQ(label.color, Color(1, 235.0f / 255, 4.0f / 255, 1));
        if (label.text == "Go!!!") EXPECT_EQ(label.color, Color(0, 1, 0, 1));
        w.seconds(1.0f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", " ", "Go!!!", ""}));
}

TEST_F(LevelRaceTest, ExactlyOneRaceControllerRunsTheScene) {
    race(1);
    EXPECT_TRUE(plan().enabled());
    EXPECT_FALSE(w.get<game::testtimer>("Player").enabled());
    EXPECT_TRUE(w.shown("Rival1"));
    // The track race: the level race switches itself off and takes its rival with it; its buttons
    // do nothing.
    w.open("Game Play 1", {{"RaceController", 2}, {"mode", 2}, {"Track", 2}});
    EXPECT_FALSE(plan().enabled());
    EXPECT_TRUE(w.get<game::testtimer>("Player").enabled());
    EXPECT_FALSE(w.shown("Rival1"));
    // Disabling a component stops its frame updates but not direct calls, so Pause itself has to
    // refuse while the track race is running.
    plan().Pause();
    EXPECT_FALSE(w.shown("Canvas/Pause"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // Without a choice in the store, the mode decides.
    struct Case {
        int mode;
        bool level;
    };
    // The store is emptied first, so no RaceController remains: modes 0 and 1 give the level race,
    // 2 and 3 the track race.
    for (Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        Prefs::deleteAll();
        w.open("Game Play 1", {{"mode", c.mode}, {"Track", 2}});
        EXPECT_EQ(plan().enabled(), c.level) << c.mode;
        EXPECT_NE(w.get<game::testtimer>("Player").enabled(), c.level) << c.mode;
    }
}

TEST_F(LevelRaceTest, TheVehicleWearsThePaintChosenInTheGarage) {
    race(1, {{"truck", 2}});
    EXPECT_FALSE(w.get<game::testtimer>("Player").enabled());
    EXPECT_EQ(w.get<Renderer>("Player/Body").material()->name(), "racing_paint_2");
}

TEST_F(LevelRaceTest, PlayerPicksTheVehicleObjectOrKeepsTheScenesOne) {
    race(1, {{"player", 1}});
    EXPECT_EQ(plan().racecar.get(), &w.at("Player"));
    race(1, {{"player", 2}});
    // The scene has no object of that name, so the race logs it once and goes on with Player
    // rather than without a car.
    EXPECT_EQ(w.logCount("gameplan: no vehicle \"Player2\"; the race keeps its own"), 1);
    EXPECT_EQ(plan().racecar.get(), &w.at("Player"));
    EXPECT_TRUE(plan().isInvoking(&gameplan::decrement)) << "the clock still runs";
}

TEST_F(LevelRaceTest, TheOnScreenGasPedalDrivesTheCarWhileHeldAndPauseLetsGo) {
    race(1);
    // Just past the 4 s hold; before that the body is kinematic and gas would not move it.
    w.seconds(4.1f);  // released
    auto& drive = w.get<kits::VehicleController>("Player");
    const float z0 = w.at("Player").transform().position().z;
    // Adds the touch again for every frame, since a frame without one counts as letting go.
    // Passing false for begin carries on an earlier press instead of starting a new one.
    auto holdGas = [&](int frames, bool begin) {
        for (int i = 0; i < frames; ++i) {
            Touch t;
            t.position = Vector2(1175, 105);  // the gas pedal, bottom right
            t.phase = begin && i == 0 ? TouchPhase::Began : TouchPhase::Stationary;
            w.input().addTouch(t);
            w.frames(1);
        }
    };
    holdGas(60, true);
    EXPECT_FLOAT_EQ(drive.throttle, 1.0f);
    EXPECT_GT(w.at("Player").transform().position().z - z0, 3.0f) << "a second of gas drives up the straight";
    w.frames(1);
    EXPECT_FLOAT_EQ(drive.throttle, 0.0f) << "let go";
    holdGas(5, true);
    plan().Pause();  // the controls go with the pause panel
    // The finger is still down, but the pedal is gone with the controls, so the throttle must not
    // stay at its last value.
    holdGas(1, false);
    EXPECT_FLOAT_EQ(drive.throttle, 0.0f);
}

TEST_F(LevelRaceTest, NextRestartAndMainMenuLeaveTheRace) {
    race(1, {{"player", 0}});
    plan().next();
    // The number at the end of the message is the stored player value, 0 here.
    EXPECT_EQ(w.logCount("Player loading value in in NEXT function :::::::::0"), 1);
    EXPECT_EQ(w.key("selectionopen"), 1);
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu");
    race(1);
    plan().Pause();
    plan().restart();
    // Pause had changed the time scale, which is global and survives a scene change; left as it
    // was, the new race would not run normally.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    w.frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game Play 1");
}

}  // namespace
