// The on-screen drive controls: held down they hold their input, let go or hidden they return
// it, two controls on one input hand over cleanly, and the keyboard takes over only while its keys
// are held.
#include <gtest/gtest.h>

#include "kits/vehicles/DriveButton.h"
#include "kits/vehicles/VehicleController.h"
#include "support/TestWorld.h"

using namespace platform;
using kits::DriveButton;
using kits::VehicleController;
using testing_support::TestWorld;

namespace {

// Gas at the bottom right (screen 1110..1240 x 40..170), reverse left of it, boost above it.
const char* kScene = R"(
objects:
  - name: Car
    components: [VehicleController: {keyboard: true}]
  - name: Canvas
    components: [Canvas: {}, RectTransform: {}]
    children:
      - name: Gas
        components:
          - RectTransform: {anchorMin: [1, 0], anchorMax: [1, 0], pivot: [1, 0], anchoredPosition: [-40, 40], sizeDelta: [130, 130]}
          - Image: {}
          - DriveButton: {vehicle: Car, input: Throttle, value: 1}
      - name: Reverse
        components:
          - RectTransform: {anchorMin: [1, 0], anchorMax: [1, 0], pivot: [1, 0], anchoredPosition: [-190, 40], sizeDelta: [130, 130]}
          - Image: {}
          - DriveButton: {vehicle: Car, input: Throttle, value: -1}
      - name: Boost
        components:
          - RectTransform: {anchorMin: [1, 0], anchorMax: [1, 0], pivot: [1, 0], anchoredPosition: [-40, 190], sizeDelta: [130, 90]}
          - Image: {}
          - DriveButton: {vehicle: Car, input: Boost}
)";

const Vector2 kGas{1175, 105}, kReverse{1025, 105}, kBoost{1175, 235};

struct Controls {
    TestWorld w;
    VehicleController* car = nullptr;
    Controls() {
        w.loadYaml(kScene);
        w.frames(1);
        car = find("Car")->getComponent<VehicleController>();
    }
    // One frame with these fingers down (finger i at points[i]); a finger new this frame begins.
    void hold(const std::vector<Vector2>& points) {
        for (size_t i = 0; i < points.size(); ++i) {
            Touch t;
            t.fingerId = static_cast<int>(i);
            t.position = points[i];
            t.phase = down_ > i ? TouchPhase::Stationary : TouchPhase::Began;
            w.input().addTouch(t);
        }
        down_ = points.size();
        w.frames(1);
    }
    void lift() {
        down_ = 0;
        w.frames(1);
    }
    size_t down_ = 0;
};

TEST(DriveButton, HoldsItsInputWhileDownAndReturnsItWhenLetGo) {
    Controls c;
    for (int i = 0; i < 30; ++i) {
        c.hold({kGas});
        ASSERT_FLOAT_EQ(c.car->throttle, 1.0f) << "frame " << i;
    }
    EXPECT_TRUE(find("Canvas/Gas")->getComponent<DriveButton>()->pressed);
    EXPECT_GT(c.car->speed, 5.0f) << "half a second of gas drives off";
    c.lift();
    EXPECT_FLOAT_EQ(c.car->throttle, 0.0f);
    EXPECT_FALSE(find("Canvas/Gas")->getComponent<DriveButton>()->pressed);
    // A finger beside the controls holds nothing.
    c.hold({Vector2{640, 360}});
    EXPECT_FLOAT_EQ(c.car->throttle, 0.0f);
    c.lift();
    // Boost with gas: two fingers.
    c.hold({kGas, kBoost});
    EXPECT_TRUE(c.car->boost);
    c.hold({kGas});
    EXPECT_FALSE(c.car->boost);
    EXPECT_FLOAT_EQ(c.car->throttle, 1.0f);
}

TEST(DriveButton, AControlLetGoLeavesWhatAnotherSetAndAHiddenOneLetsGo) {
    Controls c;
    c.hold({kGas});
    c.hold({kGas, kReverse});
    EXPECT_FLOAT_EQ(c.car->throttle, -1.0f) << "the later control of the frame wins";
    c.hold({kReverse, kReverse});  // the gas finger moved off onto reverse
    EXPECT_FLOAT_EQ(c.car->throttle, -1.0f) << "letting go of gas keeps reverse";
    c.lift();
    EXPECT_FLOAT_EQ(c.car->throttle, 0.0f);
    c.hold({kGas});
    find("Canvas")->setActive(false);  // the controls are hidden (a pause, the result screen)
    EXPECT_FLOAT_EQ(c.car->throttle, 0.0f);
}

TEST(DriveButton, TheKeyboardOnlyTakesOverWhileItsKeysAreHeld) {
    Controls c;
    c.car->SetThrottle(0.5f);
    c.car->SetSteering(-0.25f);
    c.w.frames(3);
    EXPECT_FLOAT_EQ(c.car->throttle, 0.5f) << "no key held: the set value stays";
    EXPECT_FLOAT_EQ(c.car->steering, -0.25f);
    c.w.input().holdKey(KeyCode::S);
    c.w.frames(1);
    EXPECT_FLOAT_EQ(c.car->throttle, -1.0f);
    EXPECT_FLOAT_EQ(c.car->steering, -0.25f) << "the steering keys are not held";
    c.w.input().releaseKey(KeyCode::S);
    c.w.frames(1);
    EXPECT_FLOAT_EQ(c.car->throttle, 0.0f) << "the key let go returns its input";
    for (int i = 0; i < 3; ++i) c.hold({kGas});
    EXPECT_FLOAT_EQ(c.car->throttle, 1.0f) << "the keyboard does not overwrite a held control";
}

}  // namespace
