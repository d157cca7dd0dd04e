// The race HUD's readouts on the shipped race scene: the speed, the player's place among the shown
// rivals followed round the racing line (laps included), and the place at the finish on the
// result panel, following the trophy until the reward is paid.
#include <gtest/gtest.h>

#include <cmath>

#include "game/racing/CrossingLine.h"
#include "game/racing/RaceStandings.h"
#include "game/racing/RaceWorld.h"
#include "game/racing/testtimer.h"
#include "kits/vehicles/TrafficPath.h"
#include "kits/vehicles/VehicleController.h"
#include "platform/ui/Text.h"

using namespace platform;
using game::RaceStandings;
using racing_support::RaceWorld;

namespace {

struct Standings {
    RaceWorld w;
    explicit Standings(int mode, int level = 0) {
        Prefs::deleteAll();
        w.open("Game Play 1", {{"Track", 2}, {"mode", mode}, {"level", level}, {"RaceController", 2}});
    }
    std::string text(const std::string& path) { return w.get<Text>(path).text; }
    void put(const std::string& car, Vector3 at) { w.at(car).transform().setPosition(at); }
};

}  // namespace

TEST(RaceStandings, OrdinalsAndDistanceAlongALoop) {
    for (auto [n, s] : std::vector<std::pair<int, const char*>>{{1, "1st"},
                                                                {2, "2nd"},
                                                                {3, "3rd"},
                                                                {4, "4th"},
                                                                {11, "11th"},
                                                                {12, "12th"},
                                                                {13, "13th"},
                                                                {21, "21st"},
                                                                {22, "22nd"},
                                                                {103, "103rd"},
                                                                {111, "111th"}})
        EXPECT_EQ(RaceStandings::ordinal(n), s);
    const std::vector<Vector3> square{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
    EXPECT_FLOAT_EQ(RaceStandings::along(square, {0.5f, 3, 4}), 4.0f);
    EXPECT_FLOAT_EQ(RaceStandings::along(square, {5, 0, 11}), 15.0f);
    EXPECT_FLOAT_EQ(RaceStandings::along(square, {4, 0, -1}), 36.0f) << "the closing side back to the start";
}

TEST(RaceStandings, ThePlayersPlaceAmongTheShownRivalsFollowsItRoundTheLine) {
    Standings s(2);
    // On the grid: the player's car sits level with the last row.
    s.w.frames(1);
    EXPECT_EQ(s.text("Canvas/HUD/Position"), "Position 7/8");
    s.put("Player", {237, 0.7f, -30});
    s.w.frames(1);
    EXPECT_EQ(s.text("Canvas/HUD/Position"), "Position 1/8");
    s.put("Player", {237, 0.7f, -80});  // between the second and third rows
    s.w.frames(1);
    EXPECT_EQ(s.text("Canvas/HUD/Position"), "Position 5/8") << "behind the last two rows";
    // Driven round the whole line in 5 m steps and on past the grid: a lap ahead of everyone,
    // also when back behind the grid (the line is followed, not just looked up).
    const auto& line = s.w.get<kits::TrafficPath>("Track2/Path");
    for (size_t i = 1; i <= line.count(); ++i) {
        const Vector3 a = line.waypoint(i - 1), b = line.waypoint(i % line.count());
        for (float t = 0; t < 1.0f; t += 5.0f / (b - a).magnitude()) {
            s.put("Player", a + (b - a) * t);
            s.w.frames(1);
        }
    }
    s.put("Player", {237, 0.7f, -110});
    s.w.frames(1);
    EXPECT_EQ(s.text("Canvas/HUD/Position"), "Position 1/8");
    EXPECT_EQ(s.w.get<RaceStandings>("Canvas/HUD").place, 1);
}

TEST(RaceStandings, OnlyShownRivalsCountAndTheSpeedIsTheCars) {
    {
        Standings none(1, 0);
        none.w.frames(1);
        EXPECT_EQ(none.text("Canvas/HUD/Position"), "") << "a sprint without rivals shows no place";
    }
    Standings two(1, 2);
    two.w.frames(1);
    EXPECT_EQ(two.text("Canvas/HUD/Position"), "Position 2/3") << "level with Car1, behind Car2";
    EXPECT_EQ(two.text("Canvas/HUD/Speed"), "0 km/h");
    auto& car = two.w.get<kits::VehicleController>("Player");
    two.w.seconds(4.1f);
    car.throttle = 1.0f;
    two.w.seconds(1.0f);
    EXPECT_GT(car.speed, 20.0f);
    EXPECT_EQ(two.text("Canvas/HUD/Speed"), std::to_string(std::lround(car.speed)) + " km/h");
}

TEST(RaceStandings, ThePlaceAtTheFinishGoesWithTheTrophyUntilThePayment) {
    Standings s(1, 3);
    s.w.frames(1);
    EXPECT_EQ(s.text("Canvas/Complete/Place"), "");
    auto& finish = s.w.get<game::finishposition>("Track2/Finish");
    finish.onTriggerEnter(s.w.collider("Rivals/Car1"));
    finish.onTriggerEnter(s.w.collider("Rivals/Car2"));
    // The player's car over the line from behind it.
    s.put("Player", {240, 0.7f, -107});
    s.w.get<game::CrossingLine>("Track2/Finish").onTriggerEnter(s.w.collider("Player"));
    s.w.get<game::testtimer>("Player").onTriggerEnter(s.w.collider("Track2/Finish"));
    s.w.frames(1);
    EXPECT_TRUE(s.w.shown("Canvas/Complete/Bronze"));
    EXPECT_EQ(s.text("Canvas/Complete/Place"), "3rd place");
    // A rival over the line while the reward counts up moves the place on, as it would the trophy;
    // once the reward is paid it stays.
    finish.onTriggerEnter(s.w.collider("Rivals/Car3"));
    s.w.frames(1);
    EXPECT_TRUE(s.w.shown("Canvas/Complete/Bronze")) << "no trophy past the third: the bronze stays";
    EXPECT_EQ(s.text("Canvas/Complete/Place"), "4th place");
    s.w.seconds(4.0f);
    EXPECT_FALSE(s.w.get<game::testtimer>("Player").complete);
    finish.onTriggerEnter(s.w.collider("Rivals/Car1"));
    s.w.frames(2);
    EXPECT_EQ(s.text("Canvas/Complete/Place"), "4th place");
}

TEST(RaceStandings, ALevelRaceShowsNoPlace) {
    RaceWorld w;
    Prefs::deleteAll();
    w.open("Game Play 1", {{"level", 1}, {"Track", 1}, {"mode", 1}, {"RaceController", 1}});
    w.at("Canvas/Complete").setActive(true);
    w.frames(1);
    EXPECT_EQ(w.get<Text>("Canvas/Complete/Place").text, "");
}
