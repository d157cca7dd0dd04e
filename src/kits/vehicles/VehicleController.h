#pragma once
// VehicleController: the driving component of a player car or motorbike. It runs only while
// enabled (the entering sequence switches it on for the driven vehicle; mission scripts switch it
// off to hold a car).
//
// Units: `speed` and the speed tunables are km/h; accelerations are m/s^2 (units/s^2); one unit is
// one metre. Inputs, set by code, scenario steps or the keyboard:
//   throttle  -1..1: forward drive (> 0) or reverse drive (< 0)
//   brake     0..1
//   steering  -1 (left) .. 1 (right)
//   boost     use the power shift while driving forward (drains it)
//
// Each physics step, with v the signed speed along the vehicle's forward axis: the kit's own value
// from the last step, except that a simulated Rigidbody whose forward speed differs from it by more
// than 1 m/s (a collision, a wall, a push) gives its value instead. Ground friction within a step
// is thus not taken from the drive (the wheels grip).
//  1. Brake and roll: |v| falls by (brakeDeceleration x brake + rollingResistance) x dt, never
//     past 0; throttle held against the motion adds to the braking (see 2).
//  2. Drive. Automatic gearbox: throttle against the motion (v > 0.5 m/s and throttle < 0, or
//     v < -0.5 m/s and throttle > 0) brakes with brakeDeceleration x |throttle|; otherwise throttle
//     > 0 drives forward in the current gear, throttle < 0 drives backward in reverse.
//     Manual gearbox: no drive in neutral; gear 0 (reverse) drives backward on throttle > 0, gears
//     >= 1 drive forward; throttle < 0 brakes.
//     Drive acceleration = acceleration x |throttle| x torque(gear) x (1 + powerShiftBoost while
//     boosting), torque(g) = 1 / (1 + 0.25 (g - 1)), reverse 1, up to the gear's top speed
//     (topSpeed x g / gearCount; reverse: reverseTopSpeed) and no further: the rev limiter.
//     v stays within -reverseTopSpeed .. topSpeed.
//  3. Steer: yaw turns by steering x rate x sign(v) x dt degrees, rate = turnRate x
//     min(1, |v| / fullTurnSpeed); with gripAcceleration above 0 the rate is at most
//     gripAcceleration / |v| (in degrees per second), so the turn's circle widens with speed and
//     full steering never asks more sideways grip than that: the car can be steered at speed.
//  4. Move: a simulated Rigidbody (see VehicleBody.h) gets the velocity forward x v plus its own
//     vertical part (sideways slip is taken out) and the yaw turn as its spin about the world up
//     axis (its other spin kept); a kinematic body or no body: the transform turns and moves by
//     forward x v x dt.
//  5. Gearbox. currentGear: 0 = reverse, 1..gearCount = forward gears. Automatic: moving backward
//     (v < -0.3 m/s) selects 0; moving forward selects at least 1 and shifts one gear up when the
//     rpm reaches shiftUpRpm (below the top gear) or one down when it falls under shiftDownRpm
//     (above gear 1) and the lower gear's rpm at this speed stays under shiftUpRpm (so close shift
//     points cannot make it hunt between two gears); standing (|v| <= 0.3 m/s) selects 1, or 0
//     while throttle < 0. neutralGear in
//     automatic: standing with no throttle. Manual: ShiftUp / ShiftDown step R <-> N <-> 1 .. n
//     (neutral is neutralGear with currentGear 1).
//  6. motorRpm = idleRpm + (maxRpm - idleRpm) x min(1, |v| / gear top speed) in gear; in neutral
//     or standing it revs freely: idleRpm + (maxRpm - idleRpm) x |throttle|. Always within
//     idleRpm .. maxRpm.
//  7. powerShift 0..100 (starts full): boosting with throttle > 0 drains powerShiftDrain per
//     second; otherwise it refills powerShiftRefill per second. Boost works only while above 0.
//  8. speed = |v| x 3.6 (km/h).
// Sliding along walls (`slideAlongWalls`, for race cars): when a contact turned the body's
// travel away from where the kit sent it in the last step (a barrier grazed at an angle, a push),
// by at most slideAngle degrees, the car turns with it and keeps the speed it has along it: it
// slides along a barrier instead of grinding to a stop against it, with the part of its speed
// that lay along the new direction. A hit more head-on than that stops it against the barrier
// (it keeps what speed is left along its heading, and does not bounce back).
// Keyboard (when `keyboard` is set; read in the per-frame step while enabled, and in a scene with
// a kit manager only while the player drives this vehicle): W / Up arrow and
// S / Down arrow give throttle 1 / -1 (both: 0), D / Right and A / Left steering 1 / -1 (both: 0),
// a gamepad's Vertical and Horizontal axes added to them (clamped to -1..1),
// Space brake 1, Left Shift boost (with steerResponse above 0 the keys' steering moves towards
// full lock by steerResponse per second, from the straight ahead when they change side, so a tap
// is a small correction; letting go is straight ahead at once); E and Q shift up and down (manual gearbox).
// An input follows its keys only while one of them is held, and returns to 0 (boost off) in the frame its
// last key is let go; while none is held it keeps what code or the on-screen controls (DriveButton) set.
// Where the scene binds the keys to its on-screen controls (KeyControls), a key held back while
// its control cannot be pressed reads as let go.
// A hard crash throws the driver out: a contact whose relative velocity reaches `ejectSpeed`
// (units/s; 0, the default, never) while enabled runs the player's ejectDriver() when the player
// drives this vehicle, otherwise clears the seat's `driving` flag (see VehicleEntering).
// A motorbike is the same component with `bike` set: the entering sequence then looks for the
// motorbike seat operation (DriverSend) before the car's (DriverEnter).
#include <optional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector3.h"

namespace kits {

class VehicleController : public platform::Behaviour {
  public:
    // Inputs.
    float throttle = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
    bool boost = false;
    bool keyboard = false;
    // Tunables.
    bool bike = false;
    float topSpeed = 160.0f;        // km/h
    float reverseTopSpeed = 30.0f;  // km/h
    float acceleration = 6.0f;      // m/s^2 in first gear at full throttle
    float brakeDeceleration = 12.0f;
    float rollingResistance = 0.5f;
    float turnRate = 60.0f;         // degrees per second at full steering
    float fullTurnSpeed = 20.0f;    // km/h from which steering has its full rate
    float gripAcceleration = 0.0f;  // m/s^2 of sideways grip that caps the turn rate (0: no cap)
    float steerResponse = 0.0f;     // keys' steering per second towards full lock (0: at once)
    bool slideAlongWalls = false;
    float slideAngle = 80.0f;  // degrees: a contact turning the travel further stops the slide
    int32_t gearCount = 5;
    float idleRpm = 800.0f;
    float maxRpm = 7000.0f;
    float shiftUpRpm = 6000.0f;
    float shiftDownRpm = 2500.0f;
    float powerShiftBoost = 0.5f;
    float powerShiftDrain = 25.0f;
    float powerShiftRefill = 5.0f;
    float ejectSpeed = 0.0f;
    // State, read by the dashboard.
    bool automaticGear = true;
    bool neutralGear = true;
    int32_t currentGear = 1;
    float speed = 0.0f;  // km/h
    float motorRpm = 800.0f;
    float powerShift = 100.0f;

    static void reflect(platform::Reflect<VehicleController>& r);

    // Signed speed along the forward axis, m/s.
    float forwardVelocity() const { return velocity_; }
    // The top speed of a gear, m/s (0: reverse).
    float gearTopSpeed(int gear) const;
    // Clears the inputs.
    void release();

    void SetThrottle(float v);
    void SetBrake(float v);
    void SetSteering(float v);
    void ShiftUp();
    void ShiftDown();
    void SetAutomatic(bool automatic);

    // Every vehicle of the running scenes that has had its creation step, in creation order (the
    // entering sequence picks the nearest from these). The list is refilled by the next call.
    static const std::vector<VehicleController*>& vehicles();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    float readVelocity() const;
    // The signed speed and the yaw (degrees) a contact gave the body since the last step, when
    // the car slides along it; nothing when it does not.
    struct Slide {
        float velocity;
        float yaw;
    };
    std::optional<Slide> readSlide() const;
    void move(float v, float yawDegrees, float dt);
    void updateGearbox(float v);
    float velocity_ = 0.0f;
    // The horizontal travel the kit gave the body in the last step (unit; zero when none).
    platform::Vector3 sent_{};
    // Which inputs the keyboard set in the last frame (it lets them go when their keys go up).
    bool keyThrottle_ = false, keySteering_ = false, keyBrake_ = false, keyBoost_ = false;
};

}  // namespace kits
