// Races driven from the keys alone by a scripted driver on the shipped race scene: round the
// chamfered corners at speed, along a barrier without stopping, and a lap race to its finish.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "game/racing/RaceWorld.h"
#include "kits/vehicles/TrafficPath.h"
#include "kits/vehicles/VehicleController.h"
#include "platform/ui/Text.h"
#include "support/LapDriver.h"

using namespace platform;
using racing_support::RaceWorld;
using testing_support::DriverKeys;
using testing_support::LapDriver;

namespace {

struct DrivenRace {
    RaceWorld w;
    LapDriver driver;
    DriverKeys held;
    float slowest = 1e9f;  // km/h, once the car has been up to 80
    float fastest = 0.0f;

    DrivenRace(int track, int mode, int level) {
        Prefs::deleteAll();
        w.open("Game Play 1", {{"Track", track}, {"mode", mode}, {"level", level}, {"RaceController", 2}});
        const auto& path = w.get<kits::TrafficPath>("Track2/PathOuter");
        for (size_t i = 0; i < path.count(); ++i) driver.line.push_back(path.waypoint(i));
    }
    kits::VehicleController& car() { return w.get<kits::VehicleController>("Player"); }
    int frame = 0, lastChange = -1;
    // One key goes down or up a frame at most (as a scenario's hold and release steps each take a
    // frame), so a run can be written down as a scenario that plays the same keys.
    bool key(KeyCode k, bool now, bool& before, const char* name) {
        if (now == before) return false;
        before = now;
        if (now)
            w.input().holdKey(k);
        else
            w.input().releaseKey(k);
        if (std::getenv("DRIVE_RECORD")) {
            if (frame > lastChange + 1) std::printf("  - frames: %d\n", frame - lastChange - 1);
            std::printf("  - %s: %s\n", now ? "hold" : "release", name);
            lastChange = frame;
        }
        return true;
    }
    // Drives for `seconds` (or until `done`), the keys following the driver each frame.
    template <class Done>
    void drive(float seconds, Done done) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f) && !done(); ++f) {
            const Transform& t = w.at("Player").transform();
            const DriverKeys k = driver.keys(t.position(), t.forward(), car().forwardVelocity());
            (void)(key(KeyCode::W, k.gas, held.gas, "W") ||
                   key(KeyCode::Space, k.brake, held.brake, "Space") ||
                   key(KeyCode::A, k.left, held.left, "A") || key(KeyCode::D, k.right, held.right, "D"));
            w.frames(1);
            ++frame;
            fastest = std::max(fastest, car().speed);
            if (fastest > 80.0f) slowest = std::min(slowest, car().speed);
            if (std::getenv("DRIVE_TRACE") && f % 5 == 0) {
                const Vector3 p = t.position();
                std::printf("%5.2f pos %7.2f %7.2f yaw %6.1f v %5.1f %c%c%c%c\n", f / 60.0f, p.x, p.z,
                            t.eulerAngles().y, car().speed, held.gas ? 'G' : '.', held.brake ? 'B' : '.',
                            held.left ? 'L' : '.', held.right ? 'R' : '.');
            }
        }
    }
};

}  // namespace

TEST(DrivenRace, ALapRaceDrivenFromTheKeysRoundTheCornersAtSpeed) {
    DrivenRace r(2, 2, 0);
    r.w.seconds(3.1f);  // "Go!!!"
    r.drive(180.0f, [&] { return r.w.at("Canvas/Complete").activeInHierarchy(); });
    ASSERT_TRUE(r.w.at("Canvas/Complete").activeInHierarchy()) << "not over the finish in 3 minutes";
    EXPECT_EQ(r.w.get<Text>("Canvas/HUD/Laps/Count").text, "3");
    EXPECT_GT(r.fastest, 150.0f);
    EXPECT_GT(r.slowest, 55.0f)
        << "once up to speed, never slowed below this: round every corner and past the rivals";
    EXPECT_LT(r.w->timeState().time, 100.0);
    EXPECT_EQ(r.w.key("cash"), 0);
    r.w.seconds(4.5f);
    EXPECT_EQ(r.w.key("cash"), 1000) << "paid once";
}

// The sprint of sprint_driven_lap.yaml: DRIVE_RECORD=1 prints the keys as that scenario's steps.
TEST(DrivenRace, ASprintLapFromTheKeys) {
    DrivenRace r(1, 1, 0);
    r.w.seconds(3.05f);
    r.drive(60.0f, [&] { return r.w.at("Canvas/Complete").activeInHierarchy(); });
    if (std::getenv("DRIVE_RECORD")) std::printf("  - frames: %d\n", r.frame - r.lastChange - 1);
    ASSERT_TRUE(r.w.at("Canvas/Complete").activeInHierarchy());
    EXPECT_TRUE(r.w.at("Canvas/Complete/Gold").activeInHierarchy());
    EXPECT_GT(r.slowest, 70.0f);
}

// Into the first corner flat out, never braking: the car runs wide into the outer barrier,
// slides along it and goes on down the next straight instead of stopping against it.
TEST(DrivenRace, FlatOutIntoACornerTheCarSlidesAlongTheBarrierAndGoesOn) {
    DrivenRace r(1, 3, 0);
    r.driver.cornerSpeed = 200.0f;
    r.w.seconds(3.1f);
    r.drive(12.0f, [] { return false; });
    const Vector3 p = r.w.at("Player").transform().position();
    EXPECT_GT(r.slowest, 40.0f);
    EXPECT_GT(p.x, 300.0f) << "along the north straight";
}
