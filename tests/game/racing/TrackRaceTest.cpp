// The track race on the shipped race scene: the set-up table, the rivals per level, the countdown
// and release (also under a pause), laps and the finish counted only over the line the track's way,
// trophies per position, the count-up and the single payment (none for a race left before
// it), the body paint, and the listener pause its buttons leave behind.
#include <gtest/gtest.h>

#include "game/racing/CrossingLine.h"
#include "game/racing/RaceWorld.h"
#include "game/racing/testtimer.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"

using namespace platform;
using game::testtimer;
using racing_support::RaceWorld;

namespace {

// The helpers build on each other: race opens a fresh scene, placeBehind positions the car,
// through plays one visit to a line, and cross, drive and finish are made of such visits. The
// trigger handlers are called directly, so a test does not depend on the car being driven there.
class TrackRaceTest : public ::testing::Test {
  protected:
    RaceWorld w;
    // The map is taken by value so that the three fixed keys can be added to it; they win over the
    // same keys passed by a caller. The store is emptied first, which keeps the cases of a loop
    // independent, and is filled before the scene's first frame reads it.
    void race(int track, int mode, std::map<std::string, int> more = {}) {
        Prefs::deleteAll();
        more["Track"] = track;
        more["mode"] = mode;
        more["RaceController"] = 2;
        w.open("Game Play 1", more);
    }
    // Looked up at each call, since race loads the scene anew and a reference from before it would
    // be stale.
    testtimer& timer() { return w.get<testtimer>("Player"); }
    // Puts the car `by` metres behind a line along its forward axis (negative: in front of it).
    void placeBehind(const std::string& line, float by) {
        const Transform& at = w.at(line).transform();
        w.at("Player").transform().setPosition(at.position() - at.forward() * by + Vector3(0, 0.7f, 0));
    }
    // The player's car goes into a line from `in` metres behind it and comes out `out` metres
    // behind it (negative: in front), as the physics reports the entry and the exit.
    void through(const std::string& line, float in, float out) {
        placeBehind(line, in);
        // The crossing line hears of the entry before the timer or the lap counter does. The car
        // must already stand on the side it comes from, because the direction is judged from its
        // position.
        w.get<game::CrossingLine>(line).onTriggerEnter(w.collider("Player"));
        // The two lines report to different ends: the finish is handled by the timer on the car,
        // which is passed the line's collider, while the lap counter sits on the line and is
        // passed the car's.
        if (line == "Track2/Finish")
            timer().onTriggerEnter(w.collider(line));
        else
            w.get<game::Lapcounter>(line).onTriggerEnter(w.collider("Player"));
        // The car is moved before the exit is reported, so that the exit sees the side on which it
        // left.
        placeBehind(line, out);
        w.get<game::CrossingLine>(line).onTriggerExit(w.collider("Player"));
    }
    // Over a line the track's way: in from behind it, out in front.
    void cross(const std::string& line) { through(line, 3.2f, -3.2f); }
    // What the player's car does at a line, one letter a visit: F over it forward, B back over it,
    // f in from behind and backing out again, b in from the front and out the front again.
    void drive(const std::string& line, const char* script) {
        // F and f enter from behind, B and b from the front. A capital leaves on the other side, a
        // small letter on the side it came from. R sends a rival to the lap counter alone, without
        // the crossing line, so it suits just a line that has a Lapcounter.
        for (const char* at = script; *at; ++at) {
            if (*at == 'F') through(line, 3.2f, -3.2f);
            if (*at == 'B') through(line, -3.2f, 3.2f);
            if (*at == 'f') through(line, 3.2f, 3.2f);
            if (*at == 'b') through(line, -3.2f, -3.2f);
            if (*at == 'R') w.get<game::Lapcounter>(line).onTriggerEnter(w.collider("Rivals/Car1"));
        }
    }
    void finish() { cross("Track2/Finish"); }
    int rivalsShown() {
        int n = 0;
        // Each bool adds 0 or 1, so the sum is the number of rivals active in the scene.
        for (int i = 1; i <= 7; ++i) n += w.shown("Rivals/Car" + std::to_string(i));
        return n;
    }
};

TEST_F(TrackRaceTest, TheTrackSetUpFollowsTrackAndMode) {
    struct Case {
        int track, mode;
        bool finish, lap, laps;
        int cash, precision;  // -1: the scene's value (0)
    };
    // Mode 3 has no finish and no reward. Track 2 in mode 2 is the one lap race: its finish starts
    // hidden and the lap line stands in for it until enough laps are counted.
    const Case cases[] = {
        {1, 3, false, false, false, 0, 0},     {1, 1, true, false, false, 600, 700},
        {1, 2, true, false, false, 600, 700},  {2, 3, false, false, false, 0, 700},
        {2, 2, false, true, true, 1000, 1000}, {2, 1, true, false, false, 500, 800},
    };
    for (const Case& c : cases) {
        race(c.track, c.mode);
        const std::string at = std::to_string(c.track) + "/" + std::to_string(c.mode);
        // Both track numbers race on the Track2 object, so this holds for track 1 as well.
        EXPECT_FALSE(w.shown("Track1")) << at;
        EXPECT_TRUE(w.shown("Track2")) << at;
        EXPECT_EQ(w.shown("Track2/Finish"), c.finish) << at;
        EXPECT_EQ(w.shown("Track2/Lap"), c.lap) << at;
        EXPECT_EQ(w.shown("Canvas/HUD/Laps"), c.laps) << at;
        EXPECT_EQ(timer().cash, c.cash) << at;
        EXPECT_EQ(timer().precisionpoint, c.precision) << at;
    }
    race(5, 1);
    // No set-up ran to hide it, which also shows that Track1 is active in the scene as loaded.
    EXPECT_TRUE(w.shown("Track1")) << "another track leaves the scene as it is";
    EXPECT_EQ(w.logCount("testtimer: no set-up for track 5"), 1);
}

TEST_F(TrackRaceTest, RivalsPerLevelInTheSingleRaceAndAllSevenInTheLapRace) {
    struct Case {
        int mode, level, rivals;
    };
    // In mode 1 the number of rivals equals the level up to 6, stays at 6 through level 10 and is
    // 0 at level 11. Mode 2 shows all seven at either level tried, and mode 3 shows none.
    for (Case c : {Case{1, 0, 0}, Case{1, 3, 3}, Case{1, 6, 6}, Case{1, 9, 6}, Case{1, 10, 6}, Case{1, 11, 0},
                   Case{2, 0, 7}, Case{2, 14, 7}, Case{3, 5, 0}}) {
        race(2, c.mode, {{"level", c.level}});
        EXPECT_EQ(rivalsShown(), c.rivals) << c.mode << " " << c.level;
    }
    // The counts above do not say which cars are shown; level 3 must take them from the front of
    // the row.
    race(2, 1, {{"level", 3}});
    EXPECT_TRUE(w.shown("Rivals/Car3"));
    EXPECT_FALSE(w.shown("Rivals/Car4"));
}

TEST_F(TrackRaceTest, AnEmptyGridLogsOnceAndRacesWithoutRivals) {
    race(2, 2);
    timer().cars.clear();
    w.at("Rivals/Car1").setActive(false);
    // The set-up is run a second time by hand, now that the array is empty. One line in the log
    // means that it stops at the first missing element instead of reporting seven.
    timer().awake();
    EXPECT_EQ(w.logCount("testtimer.cars: no element 0 (array of 0)"), 1);
    // The release of the rivals must also cope with the empty array; nothing is asserted after it,
    // so running through is the check.
    timer().offkin();
    w.frames(2);
}

TEST_F(TrackRaceTest, TheCountdownShowsTheControlsAtGoAndReleasesTheRivalsASecondLater) {
    race(2, 2);
    EXPECT_FALSE(w.shown("Canvas/Controls")) << "no controls during the countdown";
    auto& label = w.get<Text>("Canvas/HUD/Countdown");
    EXPECT_EQ(label.text, "3");
    // Each number stands for one second: "3" from the start, "2" from 1 s, "1" from 2 s and
    // "Go!!!" from 3 s. The extra 0.02 s keeps the checks clear of the change itself.
    w.seconds(2.02f);
    EXPECT_EQ(label.text, "1");
    EXPECT_EQ(label.color, Color(1, 235.0f / 255, 4.0f / 255, 1));
    EXPECT_FALSE(w.shown("Canvas/Controls"));
    w.seconds(1.0f);
    EXPECT_EQ(label.text, "Go!!!");
    EXPECT_EQ(label.color, Color(0, 1, 0, 1));
    EXPECT_TRUE(w.shown("Canvas/Controls"));
    // A kinematic body is not moved by forces, so the rivals stay on the grid while the player
    // already has the controls.
    EXPECT_TRUE(w.get<Rigidbody>("Rivals/Car7").isKinematic);
    w.seconds(1.0f);
    EXPECT_EQ(label.text, "");
    for (int i = 1; i <= 7; ++i)
        EXPECT_FALSE(w.get<Rigidbody>("Rivals/Car" + std::to_string(i)).isKinematic) << i;
    const Vector3 before = w.at("Rivals/Car1").transform().position();
    w.seconds(1.0f);
    EXPECT_GT(Vector3::distance(before, w.at("Rivals/Car1").transform().position()), 10.0f)
        << "the rivals drive off";
}

TEST_F(TrackRaceTest, APauseHoldsTheCountdownAndTheReleaseOfTheRivals) {
    struct Case {
        float pauseAt;  // game seconds into the countdown
        const char* showing;
    };
    // One pause falls within each of the three numbers.
    for (Case c : {Case{0.5f, "3"}, Case{1.5f, "2"}, Case{2.5f, "1"}}) {
        race(2, 2);
        auto& label = w.get<Text>("Canvas/HUD/Countdown");
        w.seconds(c.pauseAt);
        timer().Pause();
        // Six seconds are longer than the countdown and the release together, so a wait that
        // ignored the time scale would have run out during the pause.
        w.seconds(6.0f);
        EXPECT_EQ(label.text, c.showing) << c.pauseAt;
        EXPECT_TRUE(w.get<Rigidbody>("Rivals/Car1").isKinematic) << c.pauseAt;
        timer().resume();
        // Paused at 0.5 s, for example, 2.5 s remain: the label is checked at 2.95 s and 3.05 s of
        // game time and the release at 4.05 s, the same moments as without a pause.
        const float toGo = 3.0f - c.pauseAt;
        w.seconds(toGo - 0.05f);
        EXPECT_NE(label.text, "Go!!!") << c.pauseAt;
        w.seconds(0.1f);
        EXPECT_EQ(label.text, "Go!!!") << c.pauseAt;
        EXPECT_TRUE(w.get<Rigidbody>("Rivals/Car1").isKinematic) << c.pauseAt;
        w.seconds(1.0f);
        EXPECT_FALSE(w.get<Rigidbody>("Rivals/Car1").isKinematic) << c.pauseAt;
    }
}

TEST_F(TrackRaceTest, LeavingBetweenTheFinishAndThePaymentPaysNothing) {
    // The three ways out are called through member pointers, each in a race of its own.
    for (void (testtimer::*leave)() : {&testtimer::next, &testtimer::restart, &testtimer::mainmenu}) {
        race(2, 1, {{"cash", 9}, {"level", 4}});
        finish();
        w.seconds(3.9f);  // just short of the payment at half speed
        EXPECT_EQ(w.key("cash"), 9);
        (timer().*leave)();
        // The scene change happens in the next frame, not within the call.
        w.frames(1);
        const std::string scene = SceneManager::activeSceneName();
        // This is far longer than what was left of the count-up, so a payment that outlived its
        // scene would show in the balance.
        w.seconds(6.0f);
        EXPECT_EQ(w.key("cash"), 9) << scene;
        EXPECT_EQ(w.key("Level5"), 1) << scene << ": the finish itself unlocked the next level";
    }
}

TEST_F(TrackRaceTest, RivalCrossingsAreNotLapsAndTheFinishOpensAtThreeOrMore) {
    race(2, 2);
    auto& lap = w.get<game::Lapcounter>("Track2/Lap");
    // Rivals raise positioncounter and leave lapcounter alone; the two counts must not be mixed,
    // or the finish would open for the player after three rivals.
    for (int i = 0; i < 4; ++i) lap.onTriggerEnter(w.collider("Rivals/Car" + std::to_string(i + 1)));
    EXPECT_EQ(lap.positioncounter, 4);
    EXPECT_EQ(lap.lapcounter, 0);
    lap.onTriggerEnter(w.collider("Player/Body"));  // the body's collider is tagged "Vehicle"
    EXPECT_EQ(lap.lapcounter, 0);
    for (int i = 0; i < 2; ++i) cross("Track2/Lap");
    w.frames(1);
    EXPECT_EQ(w.get<Text>("Canvas/HUD/Laps/Count").text, "2");
    EXPECT_FALSE(w.shown("Track2/Finish"));
    // The finish has to open at three or more: a test for exactly three would miss this count and
    // leave the race without an end.
    lap.lapcounter = 5;  // a count that jumped past the last lap
    w.frames(1);
    EXPECT_TRUE(w.shown("Track2/Finish"));
    EXPECT_EQ(w.get<Text>("Canvas/HUD/Laps/Count").text, "5");
}

TEST_F(TrackRaceTest, TheRaceTrackLinesKnowTheTracksWayAndTheGridFacesIt) {
    race(2, 2);
    // The grid faces the way the lines count: a car on it is in front of both.
    for (const char* line : {"Track2/Lap", "Track2/Finish"}) {
        EXPECT_NE(w.at(line).getComponent<game::CrossingLine>(), nullptr) << line;
        EXPECT_FALSE(game::CrossingLine::behind(w.at(line), w.at("Player"))) << line;
        // Forward vectors have length 1, so a dot product above 0.99 means that the two directions
        // differ by less than about 8 degrees.
        EXPECT_GT(Vector3::dot(w.at("Player").transform().forward(), w.at(line).transform().forward()), 0.99f)
            << line;
    }
}

// The player's laps are its forward crossings less those given back: over the line backwards, or in
// and out again on the side it came from. A rival's crossing is counted every time.
TEST_F(TrackRaceTest, ALapCountsOnlyAForwardCrossingThatWasNotGivenBack) {
    struct Case {
        const char* script;
        int laps, rivals, owed;
    };
    // A backward exit adds one to owed, and a forward entry first pays off a debt before it can
    // count: BBFFF owes 2, pays with two crossings and counts the third. An f counts on entry and
    // owes on exit, so f gives one lap and a debt of one, and the F in fF merely settles it. Laps
    // already counted are not taken away, and the R visits change neither laps nor debt.
    const Case cases[] = {
        {"F", 1, 0, 0},   {"FFF", 3, 0, 0},   {"B", 0, 0, 1},       {"BF", 0, 0, 0},  {"BFBFBF", 0, 0, 0},
        {"BFF", 1, 0, 0}, {"FBF", 1, 0, 0},   {"FBFBFBF", 1, 0, 0}, {"BB", 0, 0, 2},  {"BBFFF", 1, 0, 0},
        {"f", 1, 0, 1},   {"ff", 1, 0, 1},    {"fF", 1, 0, 0},      {"fFF", 2, 0, 0}, {"b", 0, 0, 0},
        {"bF", 1, 0, 0},  {"RFRBR", 1, 3, 1}, {"RBRFR", 0, 3, 0},
    };
    for (const Case& c : cases) {
        race(2, 2);
        drive("Track2/Lap", c.script);
        const auto& lap = w.get<game::Lapcounter>("Track2/Lap");
        EXPECT_EQ(lap.lapcounter, c.laps) << c.script;
        EXPECT_EQ(lap.positioncounter, c.rivals) << c.script;
        EXPECT_EQ(w.get<game::CrossingLine>("Track2/Lap").owed, c.owed) << c.script;
    }
}

TEST_F(TrackRaceTest, TheSprintFinishCountsOnlyAForwardCrossingThatWasNotGivenBack) {
    struct Case {
        const char* script;
        bool finished;
    };
    // The same debt rule applies here, but the race ends at the entry: f finishes although the car
    // backs out, and BBFF does not, since both forward crossings go into the debt.
    for (Case c : {Case{"F", true}, Case{"B", false}, Case{"BF", false}, Case{"BFF", true}, Case{"BB", false},
                   Case{"BBFF", false}, Case{"b", false}, Case{"bF", true}, Case{"f", true}}) {
        race(2, 1, {{"level", 2}, {"cash", 5}});
        drive("Track2/Finish", c.script);
        EXPECT_EQ(w.shown("Canvas/Complete"), c.finished) << c.script;
        EXPECT_EQ(timer().complete, c.finished) << c.script;
        // The count-up lasts two seconds of game time, four at half speed, so the payment is in by
        // now: 5 + 500 = 505. The complete flag had to be checked before this, because the payment
        // clears it.
        w.seconds(4.5f);
        EXPECT_EQ(w.key("cash"), c.finished ? 505 : 5) << c.script;
        EXPECT_EQ(w.key("Level3"), c.finished ? 1 : 0) << c.script;
    }
}

TEST_F(TrackRaceTest, TheTrophyFollowsTheRivalsThatFinishedFirst) {
    struct Case {
        int before;
        bool gold, silver, bronze;
    };
    for (Case c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true},
                   Case{3, false, false, false}}) {
        // Level 6 puts six rivals on the track, enough for the three that may finish first.
        race(2, 1, {{"level", 6}});
        auto& line = w.get<game::finishposition>("Track2/Finish");
        for (int i = 0; i < c.before; ++i)
            line.onTriggerEnter(w.collider("Rivals/Car" + std::to_string(i + 1)));
        // finishposition counts rivals alone, so the player's own entry must not push the trophy
        // down by one place.
        line.onTriggerEnter(w.collider("Player"));
        EXPECT_EQ(line.positioncounter, c.before) << "the player does not count";
        finish();
        // The trophies are set in a frame's update and not by the crossing.
        w.frames(1);
        EXPECT_EQ(w.shown("Canvas/Complete/Gold"), c.gold) << c.before;
        EXPECT_EQ(w.shown("Canvas/Complete/Silver"), c.silver) << c.before;
        EXPECT_EQ(w.shown("Canvas/Complete/Bronze"), c.bronze) << c.before;
    }
}

TEST_F(TrackRaceTest, TheRewardCountsUpOverTheSlowMotionAndIsPaidOnce) {
    race(2, 1, {{"cash", 10}});
    finish();
    EXPECT_TRUE(w.shown("Canvas/Complete"));
    EXPECT_TRUE(timer().complete);
    EXPECT_EQ(w.key("Level1"), 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    w.seconds(2.0f);  // one second of game time: half way
    const int half = std::stoi(w.get<Text>("Canvas/Complete/Reward").text);
    // One of the two seconds has passed, so half of 500 is shown; the tolerance of 5 allows for
    // frame steps.
    EXPECT_NEAR(half, 250, 5);
    finish();  // a second crossing
    // 4.1 s have passed since the first crossing. Had the second one restarted the count-up, the
    // label would be only a little past half way.
    w.seconds(2.1f);
    EXPECT_EQ(w.get<Text>("Canvas/Complete/Reward").text, "500");
    EXPECT_EQ(w.get<Text>("Canvas/Complete/Precision").text, "800");
    EXPECT_EQ(w.key("cash"), 510);
    EXPECT_FALSE(timer().complete);
    EXPECT_TRUE(w.get<Rigidbody>("Player").isKinematic);
    // Once the reward is paid, neither a direct levelcomp nor another crossing may pay again, and
    // the balance stays at 10 + 500.
    timer().levelcomp();
    finish();
    w.seconds(3.0f);
    EXPECT_EQ(w.key("cash"), 510);
}

TEST_F(TrackRaceTest, LevelcompCalledByNamePaysTheRewardOnce) {
    race(1, 1, {{"cash", 3}});
    // Called without a finish before it, levelcomp skips the count-up and pays the 600 of track 1
    // in mode 1 within the call. That also uses up the payment for the finish that follows.
    timer().levelcomp();
    EXPECT_EQ(w.key("cash"), 603);
    EXPECT_EQ(w.get<Text>("Canvas/Complete/Reward").text, "600");
    timer().levelcomp();
    finish();
    w.seconds(3.0f);
    EXPECT_EQ(w.key("cash"), 603);
}

TEST_F(TrackRaceTest, ACountUpOfNoLengthPaysTheWholeRewardAtOnce) {
    race(2, 2);
    // Progress taken as elapsed time over this length would divide by zero, so a length of 0 has
    // to count as already complete, with t at 1.
    timer().highscoreanimlenght = 0.0f;
    // The finish line is still hidden in a lap race at this point; calling the handlers directly
    // reaches the finish without driving the laps.
    finish();
    w.frames(1);
    EXPECT_EQ(w.get<Text>("Canvas/Complete/Reward").text, "1000");
    EXPECT_FLOAT_EQ(timer().t, 1.0f);
}

TEST_F(TrackRaceTest, TheBodyPaintFollowsTruckAndAnUnknownTruckKeepsTheScenesPaint) {
    race(2, 3, {{"truck", 4}});
    auto& body = w.get<Renderer>("Player/Body");
    ASSERT_EQ(body.materials.size(), 1u);
    EXPECT_EQ(body.material()->name(), "racing_paint_4");
    race(2, 3, {{"truck", 7}});
    // Several frames pass so that a message repeated per frame would push the count above 1.
    w.frames(5);
    EXPECT_EQ(w.get<Renderer>("Player/Body").material()->name(), "racing_paint_0");
    EXPECT_EQ(w.logCount("testtimer: no body paint for truck 7"), 1);
}

TEST_F(TrackRaceTest, ItsButtonsPauseTheListenerAndTheNextRaceOrMenuLiftsIt) {
    race(2, 2);
    w.input().pressKey(KeyCode::Escape);
    w.frames(1);
    EXPECT_TRUE(w.shown("Canvas/Pause"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    timer().resume();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    for (void (testtimer::*leave)() : {&testtimer::next, &testtimer::restart, &testtimer::mainmenu}) {
        race(2, 2);
        finish();
        (timer().*leave)();
        EXPECT_TRUE(AudioListener::paused()) << "the pause itself stays while the result shows";
        // The first frame carries out the scene change and the second lets the new scene run,
        // which is what lifts the pause and ends the slow motion left by the finish.
        w.frames(1);
        const std::string scene = SceneManager::activeSceneName();
        w.frames(1);
        EXPECT_FALSE(AudioListener::paused()) << scene;
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << scene;
    }
}

}  // namespace
