// Wheels that roll as far as the vehicle drives and front wheels that steer, on a car driven by
// the driving kit and on a vehicle moved by a script; a body that leans out of turns.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleWheels.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::VehicleController;
using kits::VehicleWheels;
using testing_support::TestWorld;

namespace {

constexpr float kStep = 0.02f;

const char* kCar = R"(
objects:
  - name: Car
    components:
      - VehicleController: {}
      - VehicleWheels: {radius: 0.4, maxSteer: 25}
    children:
      - name: Body
        children:
          - name: Wheel.FL
            position: [-0.8, 0.4, 1.3]
          - name: Wheel.FR
            position: [0.8, 0.4, 1.3]
            rotation: [0, 180, 0]
      - name: Wheel.RL
        position: [-0.8, 0.4, -1.3]
      - name: Wheel.RR
        position: [0.8, 0.4, -1.3]
)";

const char* kBike = R"(
objects:
  - name: Bike
    components:
      - VehicleWheels: {radius: 0.3, maxSteer: 20, wheelbase: 1.4}
    children:
      - name: Wheel.F
        position: [0, 0.3, 0.7]
      - name: Wheel.R
        position: [0, 0.3, -0.7]
      - name: Body
)";

// The wheel's turn about its axle from its rest, in radians within (-pi, pi].
float spinOf(GameObject& wheel, Quaternion rest, float steerDegrees) {
    const Quaternion unsteered = Quaternion::inverse(Quaternion::angleAxis(steerDegrees, Vector3::up())) *
                                 Quaternion::inverse(rest) * wheel.transform().localRotation();
    float deg;
    Vector3 axis;
    unsteered.toAngleAxis(deg, axis);
    if (Vector3::dot(axis, Vector3::right()) < 0) deg = -deg;
    deg = std::remainder(deg, 360.0f);
    return deg * mathf::kDeg2Rad;
}

float wrapped(double radians) {
    return static_cast<float>(std::remainder(radians, 6.283185307179586));
}

}  // namespace

TEST(VehicleWheels, RollAsFarAsTheCarDrivesAndTheFrontOnesSteer) {
    struct Case {
        float throttle;
        float steering;
        int steps;
    };
    const Case cases[] = {{1, 0, 150}, {-1, 0, 100}, {1, 1, 120}, {0.6f, -0.5f, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE("throttle " + std::to_string(c.throttle) + " steering " + std::to_string(c.steering));
        TestWorld w;
        w.loadYaml(kCar);
        GameObject& car = w.at("Car");
        auto& drive = w.get<VehicleController>("Car");
        auto& wheels = w.get<VehicleWheels>("Car");
        const Quaternion frRest = w.at("Car/Body/Wheel.FR").transform().localRotation();
        w.frames(1, kStep);
        drive.throttle = c.throttle;
        drive.steering = c.steering;
        // The distance along the car's heading, step by step (it turns while steering).
        double along = 0.0;
        for (int i = 0; i < c.steps; ++i) {
            const Vector3 before = car.transform().position();
            w.frames(1, kStep);
            along += Vector3::dot(car.transform().position() - before, car.transform().forward());
        }
        ASSERT_GT(std::fabs(along), 3.0);
        EXPECT_NEAR(wheels.rolled(), along / 0.4, 0.02 * std::fabs(along / 0.4));
        EXPECT_FLOAT_EQ(wheels.steeringShown(), c.steering);
        // Every wheel shows that roll; the front ones steered by steering x 25 degrees about up,
        // the rear ones not at all.
        for (const char* name : {"Car/Body/Wheel.FL", "Car/Wheel.RL", "Car/Wheel.RR"}) {
            const bool front = std::string(name).find("FL") != std::string::npos;
            EXPECT_NEAR(spinOf(w.at(name), Quaternion::identity(), front ? c.steering * 25 : 0.0f),
                        wrapped(wheels.rolled()), 1e-3f)
                << name;
        }
        EXPECT_NEAR(spinOf(w.at("Car/Body/Wheel.FR"), frRest, c.steering * 25), wrapped(wheels.rolled()),
                    1e-3f);
    }
}

TEST(VehicleWheels, AVehicleMovedByAScriptRollsItsWheelsAndSteersByItsTurn) {
    TestWorld w;
    w.loadYaml(kBike);
    GameObject& bike = w.at("Bike");
    auto& wheels = w.get<VehicleWheels>("Bike");
    w.frames(1, kStep);
    // Straight ahead 6 m, then a quarter circle of radius 10 m to the right.
    for (int i = 0; i < 60; ++i) {
        bike.transform().translate(Vector3::forward() * 0.1f, Space::Self);
        w.frames(1, kStep);
    }
    EXPECT_NEAR(wheels.rolled(), 6.0 / 0.3, 1e-3);
    EXPECT_FLOAT_EQ(wheels.steeringShown(), 0.0f);
    EXPECT_NEAR(wheels.bodyLean().z, 0.0f, 1e-4f);
    const int n = 100;
    const float arc = 10.0f * 1.5707963f / n;
    for (int i = 0; i < n; ++i) {
        bike.transform().translate(Vector3::forward() * arc, Space::Self);
        bike.transform().rotate(Vector3::up() * (90.0f / n), Space::Self);
        w.frames(1, kStep);
    }
    EXPECT_NEAR(wheels.rolled(), (6.0 + 10.0 * 1.5707963) / 0.3, 0.05);
    // A 10 m circle over a 1.4 m wheelbase: atan(1.4 / 10) = 8 degrees of a 20 degree lock.
    EXPECT_NEAR(wheels.steeringShown(), std::atan(1.4f / 10.0f) * mathf::kRad2Deg / 20.0f, 0.02f);
    EXPECT_NEAR(spinOf(w.at("Bike/Wheel.F"), Quaternion::identity(), wheels.steeringShown() * 20),
                wrapped(wheels.rolled()), 1e-3f);
    // 0.157 m a step at 50 steps a second (7.85 m/s) round a 10 m circle: 6.17 m/s^2 sideways,
    // so the body leans out of the turn by 0.4 degrees a m/s^2 (the right side up: a positive
    // roll), and no longer pitches once the speed holds.
    EXPECT_NEAR(wheels.bodyLean().z, 7.854f * 7.854f / 10.0f * 0.4f, 0.02f);
    EXPECT_NEAR(wheels.bodyLean().x, 0.0f, 0.01f);
    const Quaternion body = w.at("Bike/Body").transform().localRotation();
    EXPECT_TRUE(approxEqual(body, Quaternion::euler(wheels.bodyLean().x, 0, wheels.bodyLean().z), 1e-5f));
}

TEST(VehicleWheels, TheGamesCarsRollOnTheRadiusOfTheirWheelModels) {
    // The taxi's wheel objects stand at their axles, 0.34 m above the ground the wheels stand on:
    // its wheels' radius.
    TestWorld w(engine::Content::load(testing_support::sourcePath("content")));
    w.loadYaml("objects:\n  - {name: Car, template: Taxi}\n");
    w.frames(1, kStep);
    auto& wheels = w.get<VehicleWheels>("Car");
    EXPECT_NEAR(wheels.wheelRadius(), w.at("Car/Wheel.FL").transform().localPosition().y, 0.02f);
    GameObject& car = w.at("Car");
    for (int i = 0; i < 50; ++i) {
        car.transform().translate(Vector3::forward() * 0.2f, Space::Self);
        w.frames(1, kStep);
    }
    EXPECT_NEAR(wheels.rolled(), 10.0 / wheels.wheelRadius(), 1e-3);
}
