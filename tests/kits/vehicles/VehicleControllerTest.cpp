// The player-car driving component: throttle, brakes, steering, the automatic and manual gearbox,
// engine revolutions and the power shift, on a car without a rigid body (the kit moves its
// transform).
#include <gtest/gtest.h>

#include "kits/vehicles/VehicleController.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::VehicleController;
using platform::KeyCode;
using testing_support::TestWorld;

namespace {

// At this length 50 steps make one simulated second, so drive(100) runs for 2 s. Expected
// distances, drain rates and stopping times below are worked out from that ratio, and changing it
// shifts all of them.
constexpr float kStep = 0.02f;  // one physics step per frame

// A world holding one car with no rigid body and no ground. The text in fields goes between the
// braces of the component's YAML, so "gearCount: 4" overrides one tunable and an empty string
// leaves the defaults. The car and c pointers refer into the scene held by w, so use them only
// while the Road lives.
struct Road {
    TestWorld w;
    GameObject* car = nullptr;
    VehicleController* c = nullptr;
    explicit Road(const std::string& fields = "") {
        w.loadYaml("objects:\n  - name: Car\n    components: [{VehicleController: {" + fields + "}}]\n");
        car = find("Car");
        c = car->getComponent<VehicleController>();
    }
    // Runs `steps` physics steps, checking the dashboard values stay in range at every one.
    void drive(int steps) {
        // A failed ASSERT here returns from drive() alone, not from the test that called it, so a
        // range error in one step still lets the test's later expectations run. Gear 0 is reverse,
        // which is why the lower bound on the gear is 0 and not 1.
        for (int i = 0; i < steps; ++i) {
            w.frames(1, kStep);
            ASSERT_GE(c->motorRpm, c->idleRpm);
            ASSERT_LE(c->motorRpm, c->maxRpm);
            ASSERT_GE(c->powerShift, 0.0f);
            ASSERT_LE(c->powerShift, 100.0f);
            ASSERT_GE(c->currentGear, 0);
            ASSERT_LE(c->currentGear, c->gearCount);
        }
    }
};

}  // namespace

TEST(VehicleController, AcceleratesThroughTheGearsAndBrakesToAStop) {
    Road r;
    r.drive(10);
    EXPECT_TRUE(r.c->neutralGear) << "standing with no throttle";
    EXPECT_FLOAT_EQ(r.c->motorRpm, 800.0f);
    EXPECT_FLOAT_EQ(r.c->speed, 0.0f);

    r.c->throttle = 1.0f;
    // The list starts with the present gear and grows only when the gear changes. A skipped gear
    // or a drop back to a lower one would therefore show up as a different sequence.
    std::vector<int> gears{r.c->currentGear};
    float lastSpeed = 0.0f;
    for (int i = 0; i < 1000; ++i) {  // 20 s flat out
        r.drive(1);
        ASSERT_GE(r.c->speed, lastSpeed) << "never slower under full throttle";
        lastSpeed = r.c->speed;
        if (r.c->currentGear != gears.back()) gears.push_back(r.c->currentGear);
    }
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5})) << "one gear up at a time, never down";
    EXPECT_FALSE(r.c->neutralGear);
    EXPECT_LE(r.c->speed, r.c->topSpeed + 1e-3f);
    EXPECT_GT(r.c->speed, 100.0f);
    EXPECT_GT(r.car->transform().position().z, 200.0f) << "it drove forward";
    EXPECT_NEAR(r.car->transform().position().x, 0.0f, 1e-4f) << "and straight";
    EXPECT_NEAR(r.c->speed, r.c->forwardVelocity() * 3.6f, 1e-3f) << "km/h of the units per second";

    r.c->throttle = 0.0f;
    r.c->brake = 1.0f;
    const float v = r.c->forwardVelocity();
    // The car is expected to lose 12.5 units per second each second, which is 0.25 per step. From
    // 40 units per second that takes about 160 steps, and the extra step leaves room for rounding.
    // Changing the default deceleration means changing these figures too.
    const int stopSteps = static_cast<int>(std::ceil(v / ((12.0f + 0.5f) * kStep))) + 1;
    std::vector<int> down{r.c->currentGear};
    for (int i = 0; i < stopSteps; ++i) {
        r.drive(1);
        if (r.c->currentGear != down.back()) down.push_back(r.c->currentGear);
    }
    EXPECT_FLOAT_EQ(r.c->speed, 0.0f) << "stopped within " << stopSteps << " steps";
    EXPECT_EQ(down, (std::vector<int>{5, 4, 3, 2, 1})) << "shifting down while braking";
    EXPECT_TRUE(r.c->neutralGear);
    const Vector3 stoppedAt = r.car->transform().position();
    // The brake is still fully on for this further second. The exact comparison after it would
    // catch even a slight creep caused by braking past zero speed.
    r.drive(50);
    EXPECT_EQ(r.car->transform().position(), stoppedAt) << "braking never drives it backward";
}

TEST(VehicleController, ShiftsAtTheRevolutionThresholds) {
    Road r;
    r.c->throttle = 1.0f;
    int gear = r.c->currentGear;
    // The revolutions are kept from the step before, because once the gear number has changed
    // motorRpm already belongs to the new gear. The last reading before a shift can lie a little
    // under the threshold that the next step crosses, hence the 5900 below.
    float rpmBefore = r.c->motorRpm;
    int shifts = 0;
    for (int i = 0; i < 600; ++i) {
        r.drive(1);
        if (r.c->currentGear != gear) {
            ++shifts;
            SCOPED_TRACE(gear);
            EXPECT_GE(rpmBefore, 5900.0f) << "shifted up near shiftUpRpm";
            EXPECT_LT(r.c->motorRpm, rpmBefore) << "revolutions drop with the higher gear";
            EXPECT_GT(r.c->motorRpm, r.c->shiftDownRpm) << "and stay above the down-shift point";
            gear = r.c->currentGear;
        }
        rpmBefore = r.c->motorRpm;
    }
    // The checks in the loop run only when a gear changes, so without this count a gearbox that
    // never shifted would pass the test.
    EXPECT_GE(shifts, 3);
}

TEST(VehicleController, CloseShiftPointsDoNotMakeTheAutomaticGearboxHunt) {
    // Down-shift points above the revolutions a gear change up lands on.
    const char* tunables[] = {"shiftUpRpm: 6000, shiftDownRpm: 4000", "shiftUpRpm: 5000, shiftDownRpm: 4500"};
    for (const char* fields : tunables) {
        SCOPED_TRACE(fields);
        Road r(fields);
        r.c->throttle = 1.0f;
        std::vector<int> gears{r.c->currentGear};
        for (int i = 0; i < 1000; ++i) {
            r.drive(1);
            if (r.c->currentGear != gears.back()) gears.push_back(r.c->currentGear);
        }
        EXPECT_EQ(gears, (std::vector<int>{1, 2, 3, 4, 5})) << "one gear up at a time, never down";
        r.c->throttle = 0.0f;
        r.c->brake = 1.0f;
        std::vector<int> down{r.c->currentGear};
        // Six seconds of braking are ample: at the 12.5 units per second each second used in the
        // first test, even 160 km/h (44.4 units per second) is gone in about 3.6 s.
        for (int i = 0; i < 300; ++i) {
            r.drive(1);
            if (r.c->currentGear != down.back()) down.push_back(r.c->currentGear);
        }
        EXPECT_EQ(down, (std::vector<int>{5, 4, 3, 2, 1})) << "one gear down at a time, never up";
    }
}

TEST(VehicleController, ReversesInGearZeroUpToItsTopSpeed) {
    Road r;
    r.c->throttle = -1.0f;
    r.drive(500);
    EXPECT_EQ(r.c->currentGear, 0);
    EXPECT_FALSE(r.c->neutralGear);
    EXPECT_LT(r.c->forwardVelocity(), 0.0f);
    // speed is a magnitude in km/h while forwardVelocity() carries the sign. Reversing at the
    // limit gives speed 30 together with a forward velocity of about -8.33.
    EXPECT_NEAR(r.c->speed, 30.0f, 1e-3f) << "held at reverseTopSpeed";
    EXPECT_LT(r.car->transform().position().z, -20.0f);
    // Throttle forward while rolling backward brakes first, then drives forward.
    r.c->throttle = 1.0f;
    // After 0.2 s of opposite throttle the car must still be rolling backward and still be in
    // reverse. Two seconds later it must have passed through zero and picked a forward gear, so
    // the gear follows the direction of travel and not the throttle alone.
    r.drive(10);
    EXPECT_LT(r.c->forwardVelocity(), 0.0f);
    EXPECT_EQ(r.c->currentGear, 0);
    r.drive(100);
    EXPECT_GT(r.c->forwardVelocity(), 0.0f);
    EXPECT_GE(r.c->currentGear, 1);
}

TEST(VehicleController, ManualGearboxStepsThroughReverseNeutralAndGears) {
    Road r("automaticGear: false, gearCount: 4");
    // Neutral has no gear number of its own: it is currentGear 1 with neutralGear set. A row
    // therefore needs both values to tell neutral from first gear. The rows run in order on one
    // car, each starting from the state the row before left.
    struct Step {
        bool up;
        int gear;
        bool neutral;
    } steps[] = {
        {false, 1, true}, {false, 0, false}, {false, 0, false},  // 1 -> N -> R, R is the bottom
        {true, 1, true},  {true, 1, false},  {true, 2, false},  {true, 3, false},
        {true, 4, false}, {true, 4, false},  {false, 3, false},  // 4 is the top
    };
    ASSERT_EQ(r.c->currentGear, 1);
    // A standing car starts in neutral, so the flag is cleared to begin in first gear. Otherwise
    // the first shift down would go straight to reverse and the table would be one step out.
    r.c->neutralGear = false;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << (s.up ? "up to " : "down to ") << s.gear << (s.neutral ? " N" : ""));
        s.up ? r.c->ShiftUp() : r.c->ShiftDown();
        EXPECT_EQ(r.c->currentGear, s.gear);
        EXPECT_EQ(r.c->neutralGear, s.neutral);
    }

    // In neutral the engine revs but the car does not move; in first gear it stops at the
    // gear's top speed (160 / 4 km/h).
    r.c->ShiftDown();
    r.c->ShiftDown();
    r.c->ShiftDown();
    // The table ended in third gear, so the three shifts down pass second and first and land in
    // neutral.
    ASSERT_TRUE(r.c->neutralGear);
    r.c->throttle = 1.0f;
    r.drive(50);
    EXPECT_FLOAT_EQ(r.c->speed, 0.0f);
    EXPECT_FLOAT_EQ(r.c->motorRpm, 7000.0f);
    r.c->ShiftUp();
    r.drive(500);
    EXPECT_EQ(r.c->currentGear, 1) << "no automatic shifts";
    EXPECT_NEAR(r.c->speed, 40.0f, 1e-3f);
    EXPECT_FLOAT_EQ(r.c->motorRpm, 7000.0f);
    // Reverse from a standstill drives backward on throttle.
    r.c->throttle = 0.0f;
    r.c->brake = 1.0f;
    // The car must stand before it is put in reverse. From 40 km/h, or 11.1 units per second, the
    // brake needs less than one of these two seconds.
    r.drive(100);
    r.c->brake = 0.0f;
    r.c->ShiftDown();
    r.c->ShiftDown();
    ASSERT_EQ(r.c->currentGear, 0);
    // With the manual gearbox positive throttle drives in the direction of the chosen gear, so +1
    // in gear 0 goes backward. The automatic gearbox reverses on negative throttle instead.
    r.c->throttle = 1.0f;
    r.drive(50);
    EXPECT_LT(r.c->forwardVelocity(), 0.0f);
}

TEST(VehicleController, PowerShiftDrainsWhileBoostingAndRefills) {
    float plainSpeed = 0.0f;
    {
        // The inner block ends this world before the boosted car's world is made. Both cars get
        // the same 100 steps of full throttle, so the boost alone accounts for the difference in
        // speed.
        Road plain;
        plain.c->throttle = 1.0f;
        plain.drive(100);
        EXPECT_FLOAT_EQ(plain.c->powerShift, 100.0f) << "full, and never above";
        plainSpeed = plain.c->speed;
    }
    Road r;
    r.c->throttle = 1.0f;
    r.c->boost = true;
    r.drive(100);  // 2 s at 25 per second
    EXPECT_NEAR(r.c->powerShift, 50.0f, 1e-3f);
    EXPECT_GT(r.c->speed, plainSpeed) << "the boost adds drive";
    // Three more seconds would drain 75 with only 50 left, so this run reaches the lower limit and
    // tests that the store stops at 0.
    r.drive(150);
    EXPECT_FLOAT_EQ(r.c->powerShift, 0.0f) << "empty, and never below";
    r.c->boost = false;
    r.drive(100);  // 2 s at 5 per second
    EXPECT_NEAR(r.c->powerShift, 10.0f, 1e-3f);
}

TEST(VehicleController, SteeringTurnsTheCarAndOnlyWhileMoving) {
    Road r;
    r.c->steering = 1.0f;
    r.drive(50);
    EXPECT_NEAR(r.car->transform().eulerAngles().y, 0.0f, 1e-4f) << "standing cars do not turn";
    r.c->throttle = 1.0f;
    r.drive(150);
    const float yaw = r.car->transform().eulerAngles().y;
    EXPECT_GT(yaw, 30.0f) << "turned right";
    EXPECT_GT(r.car->transform().position().x, 0.0f) << "and drove off to the right";
    // The heading must agree with the yaw angle: at 30 degrees to the right, forward().x is 0.5.
    EXPECT_NEAR(r.car->transform().forward().x, std::sin(yaw * mathf::kDeg2Rad), 1e-4f);

    // Switched off (a held car): inputs cleared, it no longer moves.
    r.c->setEnabled(false);
    EXPECT_FLOAT_EQ(r.c->throttle, 0.0f);
    EXPECT_FLOAT_EQ(r.c->steering, 0.0f);
    const Vector3 at = r.car->transform().position();
    // Switching off cleared the inputs once, but the field can still be written. This sets it
    // again to show that a disabled component does not act on it.
    r.c->throttle = 1.0f;
    r.drive(50);
    EXPECT_EQ(r.car->transform().position(), at);
}

TEST(VehicleController, RefusesTunablesItCannotDriveWith) {
    TestWorld w;
    // Each case changes one field and leaves its partner at the default. The shiftDownRpm case,
    // for example, fails against the default shiftUpRpm, so raising that default above 6500 would
    // make the case load without an error.
    struct Case {
        const char* fields;
        const char* error;
    } cases[] = {
        {"gearCount: 0", "VehicleController.gearCount: needs at least one forward gear"},
        {"maxRpm: 500", "VehicleController.maxRpm: must be above idleRpm"},
        {"shiftDownRpm: 6500", "VehicleController.shiftDownRpm: must be below shiftUpRpm"},
        {"topSpeed: 0", "VehicleController.topSpeed: must be above 0"},
    };
    for (const auto& c : cases) {
        auto err =
            w.tryLoadYaml(std::string("objects:\n  - name: Car\n    components: [{VehicleController: {") +
                              c.fields + "}}]\n",
                          "car.yaml");
        ASSERT_TRUE(err) << c.fields;
        EXPECT_NE(err->find(std::string("car.yaml:3:")), std::string::npos) << *err;
        EXPECT_NE(err->find(c.error), std::string::npos) << *err;
    }
}

TEST(VehicleController, TheKeyboardDrivesItWhileSwitchedOn) {
    Road r("keyboard: true, automaticGear: false");
    r.c->ShiftUp();  // neutral -> first
    ASSERT_EQ(r.c->currentGear, 1);
    ASSERT_FALSE(r.c->neutralGear);
    // Opposite keys cancel: W with DownArrow gives throttle 0. Space is the brake and LeftShift
    // the boost. Steering is expected at full lock after a single frame, because steerResponse is
    // not set here.
    struct Case {
        std::vector<KeyCode> keys;
        float throttle, steering, brake;
        bool boost;
    } cases[] = {
        {{KeyCode::W}, 1, 0, 0, false},
        {{KeyCode::UpArrow, KeyCode::LeftArrow}, 1, -1, 0, false},
        {{KeyCode::S, KeyCode::D}, -1, 1, 0, false},
        {{KeyCode::W, KeyCode::DownArrow, KeyCode::Space, KeyCode::LeftShift}, 0, 0, 1, true},
        {{}, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, throttle " << c.throttle);
        for (KeyCode k : c.keys) r.w.input().holdKey(k);
        r.w.frames(1, kStep);
        EXPECT_FLOAT_EQ(r.c->throttle, c.throttle);
        EXPECT_FLOAT_EQ(r.c->steering, c.steering);
        EXPECT_FLOAT_EQ(r.c->brake, c.brake);
        EXPECT_EQ(r.c->boost, c.boost);
        // The keys are let go and one more frame is run so that the component sees the release
        // before the next case. Otherwise keys from one case would add to those of the next.
        for (KeyCode k : c.keys) r.w.input().releaseKey(k);
        r.w.frames(1, kStep);
    }
    r.w.input().pressKey(KeyCode::E);
    r.w.frames(1, kStep);
    EXPECT_EQ(r.c->currentGear, 2);
    r.w.input().pressKey(KeyCode::Q);
    r.w.input().pressKey(KeyCode::Q);  // one press per frame counts once
    r.w.frames(1, kStep);
    EXPECT_EQ(r.c->currentGear, 1);

    // Switched off, the keys do nothing.
    r.c->setEnabled(false);
    r.w.input().holdKey(KeyCode::W);
    r.w.frames(5, kStep);
    EXPECT_FLOAT_EQ(r.c->throttle, 0.0f);
}

TEST(VehicleController, AKinematicBodyIsMovedThroughItsTransformLikeACarWithoutOne) {
    Vector3 without;
    {
        // The inputs are given in the YAML in both runs, so both cars drive from their first frame
        // and the 100 steps match one to one.
        Road r("throttle: 1, steering: 0.5");
        r.drive(100);
        without = r.car->transform().position();
    }
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Car
    components:
      - Rigidbody: {isKinematic: true}
      - BoxCollider: {}
      - VehicleController: {throttle: 1, steering: 0.5}
)");
    w.frames(100, kStep);
    // Without this check two cars that both stayed at the origin would count as a match.
    EXPECT_GT(without.magnitude(), 10.0f);
    EXPECT_TRUE(Vector3::approxEqual(find("Car")->transform().position(), without, 1e-4f))
        << find("Car")->transform().position() << " vs " << without;
}

TEST(VehicleController, DrivesASimulatedBodyOnTheGround) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [{BoxCollider: {size: [400, 1, 400]}}]
  - name: Wall
    position: [0, 1, 60]
    components: [{BoxCollider: {size: [20, 2, 1]}}]
  - name: Car
    position: [0, 0.6, 0]
    components:
      - Rigidbody: {mass: 1200}
      - BoxCollider: {size: [2, 1, 4]}
      - VehicleController: {}
)");
    GameObject& car = *find("Car");
    auto* c = car.getComponent<VehicleController>();
    auto* body = car.getComponent<Rigidbody>();
    // The ground's top is at y = 0 and the car's box is 1 high, so it rests with its centre at
    // 0.5. It starts at 0.6 and has half a second to drop the last 0.1.
    w.frames(25, kStep);  // settle on the ground
    const float y = car.transform().position().y;
    EXPECT_NEAR(y, 0.5f, 0.1f) << "resting on the ground";

    c->throttle = 1.0f;
    w.frames(100, kStep);
    EXPECT_GT(c->speed, 35.0f) << "ground friction does not eat the drive";
    EXPECT_NEAR(body->velocity().magnitude() * 3.6f, c->speed, 1.0f) << "speed is the body's";
    EXPECT_GT(car.transform().position().z, 8.0f) << "the simulation moved it forward";
    EXPECT_NEAR(car.transform().position().x, 0.0f, 0.05f);
    EXPECT_NEAR(car.transform().position().y, y, 0.05f) << "on the ground still";
    EXPECT_GE(c->currentGear, 2);

    // Into the wall (its near face at z = 59.5): the car stops there, whatever the throttle.
    w.frames(300, kStep);
    // The car is 4 long, so its centre stops 2 short of the wall face, at 57.5. The upper bound of
    // 57.6 allows for a slight overlap in the contact.
    EXPECT_LT(car.transform().position().z, 57.6f);
    EXPECT_GT(car.transform().position().z, 57.0f);
    EXPECT_LT(c->speed, 5.0f) << "blocked by the wall";
    EXPECT_EQ(c->currentGear, 1);

    // Backing away, then turning.
    c->throttle = -1.0f;
    w.frames(100, kStep);
    EXPECT_EQ(c->currentGear, 0);
    EXPECT_LT(car.transform().position().z, 54.0f);
    c->throttle = 1.0f;
    c->steering = 1.0f;
    w.frames(150, kStep);
    const float yaw = car.transform().eulerAngles().y;
    EXPECT_GT(yaw, 20.0f) << "steering turned the body right";
    // The two bounds together rule out a left turn, whether its angle would read as negative or as
    // just under 360.
    EXPECT_LT(yaw, 180.0f);
    EXPECT_GT(car.transform().position().x, 0.5f);

    c->throttle = 0.0f;
    c->steering = 0.0f;
    c->brake = 1.0f;
    w.frames(150, kStep);
    EXPECT_LT(c->speed, 0.5f);
    EXPECT_LT(body->velocity().magnitude(), 0.2f);
}

TEST(VehicleController, AHeldCarStaysAndAReleasedOneDrivesOn) {
    TestWorld w;
    w.loadYaml(R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [{BoxCollider: {size: [400, 1, 400]}}]
  - name: Car
    position: [0, 0.5, 0]
    children:
      - name: Body
        components: [{Rigidbody: {mass: 1000}}, {BoxCollider: {size: [2, 1, 4]}}, {VehicleController: {}}]
)");
    GameObject& car = *find("Car/Body");
    auto* c = car.getComponent<VehicleController>();
    auto* body = car.getComponent<Rigidbody>();
    c->throttle = 1.0f;
    w.frames(100, kStep);
    ASSERT_GT(c->speed, 30.0f);
    // Hold, as mission scripts do: the driving component found from a part of the car, and the
    // body frozen.
    VehicleController* found = find("Car/Body")->getComponentInParent<VehicleController>();
    ASSERT_EQ(found, c);
    found->setEnabled(false);
    body->constraints = RigidbodyConstraints::FreezeAll;
    // A few steps pass before the position is recorded, so that what is left of the motion when
    // the body is frozen does not count as drift.
    w.frames(5, kStep);
    const Vector3 held = car.transform().position();
    w.frames(100, kStep);
    EXPECT_TRUE(Vector3::approxEqual(car.transform().position(), held, 1e-3f)) << "held in place";
    EXPECT_FLOAT_EQ(c->throttle, 0.0f) << "inputs cleared";
    // Release: on again, constraints off; it drives once given throttle.
    found->setEnabled(true);
    body->constraints = RigidbodyConstraints::None;
    // Switching off cleared the throttle, so it has to be given again after the component is back
    // on. Enabling alone would leave the car without drive.
    c->throttle = 1.0f;
    w.frames(100, kStep);
    EXPECT_GT(car.transform().position().z, held.z + 5.0f);
}

// A car driven at a long wall at an angle: with sliding it turns along the wall and keeps most
// of its speed; without it (or head-on) it is stopped against the wall.
TEST(VehicleController, SlidesAlongAWallItGrazesAndStopsAgainstOneItHitsHeadOn) {
    struct Case {
        float angle;  // degrees between the heading and the wall
        bool slide;
        float minKmh, maxKmh;  // speed a second after the hit
    };
    for (const Case c :
         {Case{20, true, 70, 200}, Case{40, true, 20, 200}, Case{40, false, 0, 10}, Case{85, true, 0, 10}}) {
        TestWorld w;
        w.loadYaml(R"(
objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: [{BoxCollider: {size: [600, 1, 600]}}]
  - name: Wall
    position: [0, 1, 30]
    components: [{BoxCollider: {size: [400, 2, 1]}}]
  - name: Car
    position: [0, 0.6, 0]
    components:
      - Rigidbody: {mass: 1200, angularDrag: 2}
      - BoxCollider: {size: [2, 1, 4.4]}
      - VehicleController: {topSpeed: 180, slideAlongWalls: )" +
                   std::string(c.slide ? "true" : "false") + "}\n");
        GameObject& car = *find("Car");
        // The wall runs along x, so a yaw of 90 is parallel to it. An angle of 20 gives a yaw of
        // 70, a graze, and 85 gives a yaw of 5, nearly head-on.
        car.transform().setRotation(Quaternion::euler(0, 90 - c.angle, 0));
        auto* v = car.getComponent<VehicleController>();
        w.frames(10, kStep);
        v->throttle = 1.0f;
        // Up to speed, then coasting into the wall.
        for (int i = 0; i < 400 && car.transform().position().z < 26.0f; ++i) w.frames(1, kStep);
        const float before = v->speed;
        // With no throttle the speed measured a second later is what the car carried through the
        // hit, not speed it has regained since.
        v->throttle = 0.0f;
        w.frames(50, kStep);
        SCOPED_TRACE(testing::Message()
                     << "angle " << c.angle << " slide " << c.slide << " before " << before << " yaw "
                     << car.transform().eulerAngles().y << " z " << car.transform().position().z);
        EXPECT_GT(before, 50.0f);
        EXPECT_GE(v->speed, c.minKmh);
        EXPECT_LE(v->speed, c.maxKmh);
        // The wall's near face is at z = 29.5. A car lying along it has its centre 1 away, at
        // 28.5, and one that hits nose first stops near 27.3, so 29 leaves some room for both.
        EXPECT_LT(car.transform().position().z, 29.0f) << "kept out of the wall";
        // The 85 degree case has sliding on but is expected to stop, so its final heading is not
        // checked.
        if (c.slide && c.minKmh > 0)
            EXPECT_NEAR(car.transform().eulerAngles().y, 90.0f, 6.0f) << "along the wall";
    }
}

// Speed-sensitive steering: full steering turns at turnRate (scaled in below fullTurnSpeed), at
// most gripAcceleration / speed, so the turn widens at speed instead of spinning the car.
TEST(VehicleController, SteeringAtSpeedIsCappedBySidewaysGrip) {
    struct Case {
        float kmh, grip, degreesPerSecond;
    };
    // At 72 km/h the car does 20 units per second, and 24 / 20 = 1.2 radians per second is 68.75
    // degrees. Twice the speed halves that to 34.38. At 10 km/h the grip would allow far more than
    // turnRate, so the low-speed scaling decides and gives 45. A grip of 0 switches the cap off,
    // leaving the full 90.
    for (const Case c : {Case{10, 24, 45}, Case{72, 24, 68.75f}, Case{144, 24, 34.38f}, Case{144, 0, 90}}) {
        Road r("topSpeed: " + std::to_string(c.kmh) +
               ", gearCount: 1, acceleration: 40, turnRate: 90, gripAcceleration: " + std::to_string(c.grip));
        // The top speed is what sets each case's speed, so the car is driven until it is held
        // there. Steering begins only afterwards, because the turn rate depends on speed.
        r.c->throttle = 1.0f;
        r.drive(200);
        ASSERT_NEAR(r.c->speed, c.kmh, 0.01f);
        const float from = r.car->transform().eulerAngles().y;
        r.c->steering = 1.0f;
        r.drive(10);
        SCOPED_TRACE(testing::Message() << c.kmh << " km/h, grip " << c.grip);
        // Ten steps are 0.2 s, so 68.75 degrees per second becomes 13.75 degrees. The largest turn
        // here is 18 degrees to the right from straight ahead, so the plain difference never meets
        // the wrap at a full circle.
        EXPECT_NEAR(r.car->transform().eulerAngles().y - from, c.degreesPerSecond * 10 * kStep, 0.05f);
    }
}

// The keys' steering with steerResponse: towards full lock at that rate, from straight ahead when
// the keys change side, and straight ahead at once when they are let go.
TEST(VehicleController, KeysSteerInAtTheSteerResponse) {
    Road r("keyboard: true, steerResponse: 4");
    // A frame of 0.05 s at a response of 4 moves the steering by 0.2, so three frames give 0.6.
    // Six would give 1.2, which is held at 1.
    auto frame = [&] { r.w.frames(1, 0.05f); };
    r.w.input().holdKey(KeyCode::D);
    frame();
    EXPECT_NEAR(r.c->steering, 0.2f, 1e-4f);
    frame();
    frame();
    EXPECT_NEAR(r.c->steering, 0.6f, 1e-4f);
    frame();
    frame();
    frame();
    EXPECT_FLOAT_EQ(r.c->steering, 1.0f);
    r.w.input().releaseKey(KeyCode::D);
    // Both key changes fall in the same frame, so no frame passes with neither key held. The
    // result of -0.2 therefore shows that changing sides starts from 0; carrying on from full lock
    // would give 0.8.
    r.w.input().holdKey(KeyCode::A);
    frame();
    EXPECT_NEAR(r.c->steering, -0.2f, 1e-4f) << "from straight ahead the other way";
    r.w.input().releaseKey(KeyCode::A);
    frame();
    EXPECT_FLOAT_EQ(r.c->steering, 0.0f);
}
