// Traffic cars follow their path only while switched on, loop or stop at the end, and a path
// without waypoints is refused with its place in the file.
#include <gtest/gtest.h>

#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/TrafficPath.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::TrafficCar;
using testing_support::TestWorld;

namespace {

// One physics step per frame: frames of exactly the physics step length.
constexpr float kStep = 0.02f;

// Each axis is compared on its own within 0.001, which leaves room for rounding over hundreds of
// steps yet is far less than the 0.1 units that a car at 5 units/s covers in one step.
void expectAt(const GameObject& o, Vector3 p, const char* what) {
    const Vector3 at = o.transform().position();
    EXPECT_NEAR(at.x, p.x, 1e-3f) << what;
    EXPECT_NEAR(at.y, p.y, 1e-3f) << what;
    EXPECT_NEAR(at.z, p.z, 1e-3f) << what;
}

// A square route of 10-unit sides: (0,0,0) -> (10,0,0) -> (10,0,10) -> (0,0,10), 5 units/s.
std::string scene(bool loop, bool enabled) {
    // The last waypoint is also where the car starts, so a lap is four sides, 40 units, and the
    // first target (index 0) is the corner at (10, 0, 0).
    return std::string(R"(
objects:
  - name: Route
    position: [0, 0, 0]
    components:
      - TrafficPath: {points: [[10, 0, 0], [10, 0, 10], [0, 0, 10], [0, 0, 0]]}
  - name: Car
    components:
      - TrafficCar: {path: Route, speed: 5, loop: )") +
           (loop ? "true" : "false") + ", enabled: " + (enabled ? "true" : "false") + "}\n";
}

}  // namespace

TEST(TrafficCar, DrivesItsPathOnlyWhileSwitchedOn) {
    TestWorld w;
    w.loadYaml(scene(true, false));
    GameObject& car = *find("Car");
    auto* drive = car.getComponent<TrafficCar>();
    const uint64_t steps0 = w->timeState().physicsSteps;
    w.frames(50, kStep);
    // The expected positions are worked out from frame counts, so this makes sure that 50 frames
    // really ran 50 physics steps, 1 s. Taking a difference leaves out steps run earlier.
    ASSERT_EQ(w->timeState().physicsSteps - steps0, 50u);
    expectAt(car, {0, 0, 0}, "switched off in the scene: it waits");

    drive->setEnabled(true);
    w.frames(50, kStep);  // 1 s at 5 units/s
    expectAt(car, {5, 0, 0}, "one second along the first side");
    EXPECT_NEAR(car.transform().forward().x, 1.0f, 1e-4f);

    drive->setEnabled(false);
    w.frames(100, kStep);
    expectAt(car, {5, 0, 0}, "switched off: it stops where it was");

    drive->setEnabled(true);
    w.frames(75, kStep);  // 1.5 s: 7.5 units, past the corner at (10, 0, 0)
    // From x = 5, the first 5 units end at the corner and the remaining 2.5 run along z. The
    // target is then index 1, the point (10, 0, 10).
    expectAt(car, {10, 0, 2.5f}, "round the first corner");
    EXPECT_NEAR(car.transform().forward().z, 1.0f, 1e-4f);
    EXPECT_EQ(drive->targetIndex, 1);
}

TEST(TrafficCar, LoopsOrStopsAtTheEnd) {
    struct Case {
        bool loop;
        Vector3 after9s;  // 45 units along a 40-unit route
        bool finished;
        // Index expected after 9 s: the looping car has wrapped from 3 back to 0, while the other
        // keeps the last index, 3, once it has finished.
        int target;
    } cases[] = {
        {true, {5, 0, 0}, false, 0},
        {false, {0, 0, 0}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        TestWorld w;
        w.loadYaml(scene(c.loop, true));
        GameObject& car = *find("Car");
        // 450 steps of 0.02 s at 5 units/s give 45 units, so a looping car is 5 units into its
        // second lap and the other one stopped 5 units earlier.
        w.frames(450, kStep);
        expectAt(car, c.after9s, "after 9 s");
        auto* drive = car.getComponent<TrafficCar>();
        EXPECT_EQ(drive->finished, c.finished);
        EXPECT_EQ(drive->targetIndex, c.target);
        w.frames(50, kStep);
        // Another 5 units take the looping car to the first corner; the finished one must not
        // creep on or start again.
        expectAt(car, c.loop ? Vector3{10, 0, 0} : Vector3{0, 0, 0}, "one second later");
    }
}

// With no points given, the path's child objects serve as waypoints. Their positions are local to
// the route, so A at (0, 0, 4) under a route at x = 100 is (100, 0, 4) in the world.
TEST(TrafficCar, FollowsChildWaypointsOfAMovedPath) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Route
    position: [100, 0, 0]
    components: [{TrafficPath: {}}]
    children:
      - name: A
        position: [0, 0, 4]
      - name: B
        position: [3, 0, 4]
  - name: Car
    position: [100, 0, 0]
    components:
      - TrafficCar: {path: Route, speed: 2, loop: false}
)");
    GameObject& car = *find("Car");
    w.frames(100, kStep);  // 2 s: 4 units, exactly at A
    expectAt(car, {100, 0, 4}, "at the first child");
    // These 2 s would allow 4 units but B is only 3 away, so the check also shows that the car
    // does not overshoot the last waypoint.
    w.frames(100, kStep);  // 3 more units reach B and stop there
    expectAt(car, {103, 0, 4}, "at the last child");
    EXPECT_TRUE(car.getComponent<TrafficCar>()->finished);
    w.frames(50, kStep);
    expectAt(car, {103, 0, 4}, "stopped");
}

// The car names no path and takes the one on the object above it. Being a child of the route, it
// starts at (0, 0, 50) in the world and must still reach a world-space target.
TEST(TrafficCar, FindsThePathAboveItAndPointsFollowThePathObject) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Route
    position: [0, 0, 50]
    rotation: [0, 90, 0]
    components:
      - TrafficPath: {points: [[0, 0, 10]]}
    children:
      - name: Car
        components: [{TrafficCar: {speed: 10, loop: false}}]
)");
    GameObject& car = *find("Route/Car");
    // 2 s at 10 units/s allow 20 units for a leg of 10, so the car has stopped at the point well
    // before the check.
    w.frames(100, kStep);
    // The point (0, 0, 10) in the route's space, turned 90 degrees about y: (10, 0, 50) in the world.
    expectAt(car, {10, 0, 50}, "at the turned point");
}

TEST(TrafficCar, CarsKeptUnderTheirPathAreNotItsWaypoints) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Route
    components: [{TrafficPath: {}}]
    children:
      - name: A
        position: [0, 0, 10]
      - name: B
        position: [10, 0, 10]
      - name: Car1
        components: [{TrafficCar: {speed: 5, loop: false}}]
      - name: Car2
        position: [10, 0, 0]
        components: [{TrafficCar: {speed: 5, loop: false, enabled: false}}]
)");
    // Two of the four children count: those with a TrafficCar are left out, even Car2, whose
    // component is switched off. Had Car2 counted as a waypoint, the route would have gone on from
    // B to (10, 0, 0).
    EXPECT_EQ(find("Route")->getComponent<kits::TrafficPath>()->count(), 2u);
    GameObject& car = *find("Route/Car1");
    w.frames(300, kStep);  // 6 s: 30 units, far more than the 20 of the route
    expectAt(car, {10, 0, 10}, "stopped at the last waypoint, not at the other car");
    EXPECT_TRUE(car.getComponent<TrafficCar>()->finished);
}

// Lost has neither a path field nor a parent to take one from. It keeps its place from the scene,
// and the log message starts with the object's name so that it can be found.
TEST(TrafficCar, WithoutAPathStaysAndSaysSo) {
    TestWorld w;
    w.loadYaml("objects:\n  - name: Lost\n    position: [1, 2, 3]\n    components: [TrafficCar]\n");
    w.frames(20, kStep);
    expectAt(*find("Lost"), {1, 2, 3}, "no path");
    EXPECT_TRUE(w.logged("Lost: TrafficCar has no path to drive"));
}

TEST(TrafficPath, WithoutWaypointsIsRefusedWhereItStands) {
    TestWorld w;
    const std::string text =
        "objects:\n  - name: Route\n    components:\n      - TrafficPath: {points: []}\n";
    auto err = w.tryLoadYaml(text, "tests/fixtures/kits/vehicles/empty.yaml");
    ASSERT_TRUE(err);
    // 4:31 is the line and column of the empty list itself, the opening bracket after "points:",
    // not of the component.
    EXPECT_NE(
        err->find("tests/fixtures/kits/vehicles/empty.yaml:4:31: TrafficPath.points: a traffic path needs at "
                  "least one waypoint"),
        std::string::npos)
        << *err;
    // A refused load leaves no object behind, which also lets the same world be used for the next
    // attempts.
    EXPECT_EQ(find("Route"), nullptr);

    // Listed by name only, or with empty fields, it is refused as well; a child object is a waypoint.
    err = w.tryLoadYaml("objects:\n  - name: Route\n    components: [TrafficPath]\n", "bare.yaml");
    ASSERT_TRUE(err);
    // With no field to point at, the position falls back to the component's name: column 18 is the
    // T of TrafficPath.
    EXPECT_NE(err->find("bare.yaml:3:18: TrafficPath.points"), std::string::npos) << *err;
    err = w.tryLoadYaml("objects:\n  - name: Route\n    components: [{TrafficPath: {}}]\n", "t.yaml");
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("t.yaml:3:"), std::string::npos) << *err;
    // The same empty component loads once the route has a child, so what is refused is a path
    // without any waypoint, not a missing list.
    EXPECT_FALSE(w.tryLoadYaml(
        "objects:\n  - name: Route\n    components: [{TrafficPath: {}}]\n    children: [{name: P}]\n",
        "t.yaml"));
}

// A kinematic body gets the same tight tolerance as a car without one. After 2 units, 5 are left
// (2 + 3), and 200 steps allow 8, so the car must have stopped at the end.
TEST(TrafficCar, AKinematicBodyIsMovedAlongThePath) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Route
    components: [{TrafficPath: {points: [[0, 0, 4], [3, 0, 4]]}}]
  - name: Car
    components:
      - Rigidbody: {isKinematic: true}
      - BoxCollider: {}
      - TrafficCar: {path: Route, speed: 2, loop: false}
)");
    GameObject& car = *find("Car");
    w.frames(50, kStep);
    expectAt(car, {0, 0, 2}, "one second at 2 units per second");
    w.frames(200, kStep);
    expectAt(car, {3, 0, 4}, "at the end");
}

// Here physics moves the car, so the limits are wider. The ground's top is at y = 0 and the box is
// 1 high, so its middle rests at 0.5 while the waypoints lie at y = 0: the car must follow them
// without being pulled down or tilted towards them.
TEST(TrafficCar, ASimulatedBodyDrivesThePathAndStopsWhenSwitchedOff) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [{BoxCollider: {size: [100, 1, 100]}}]
  - name: Route
    components: [{TrafficPath: {points: [[0, 0, 10], [5, 0, 10]]}}]  # on the road, below the car's middle
  - name: Car
    position: [0, 0.5, 0]
    components:
      - Rigidbody: {mass: 1000}
      - BoxCollider: {size: [2, 1, 4]}
      - TrafficCar: {path: Route, speed: 4, loop: false}
)");
    GameObject& car = *find("Car");
    auto* drive = car.getComponent<TrafficCar>();
    auto* body = car.getComponent<Rigidbody>();
    w.frames(100, kStep);
    EXPECT_NEAR(car.transform().position().z, 8.0f, 0.3f) << "two seconds at 4 units per second";
    EXPECT_NEAR(body->velocity().z, 4.0f, 0.3f);

    drive->setEnabled(false);
    w.frames(50, kStep);
    EXPECT_LT(body->velocity().magnitude(), 0.1f) << "switched off, it stops";
    // Taken only after a second switched off, so the distance rolled while stopping does not count
    // as drift.
    const float heldAt = car.transform().position().z;
    w.frames(50, kStep);
    EXPECT_NEAR(car.transform().position().z, heldAt, 0.01f);

    drive->setEnabled(true);
    // About 7 units remain (2 to the corner, 5 after it), under 2 s of driving. The other 4 s show
    // that it stays stopped at the end.
    w.frames(300, kStep);
    EXPECT_TRUE(drive->finished);
    EXPECT_NEAR(car.transform().position().x, 5.0f, 0.3f);
    EXPECT_NEAR(car.transform().position().z, 10.0f, 0.3f);
    EXPECT_NEAR(car.transform().position().y, 0.5f, 0.05f) << "on the ground all the way";
    EXPECT_LT(body->velocity().magnitude(), 0.1f) << "stopped at the end";
    EXPECT_NEAR(car.transform().forward().x, 1.0f, 0.01f) << "facing along the last leg";
}
