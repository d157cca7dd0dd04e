#include "kits/vehicles/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "kits/vehicles/VehicleBody.h"
#include "kits/vehicles/VehicleEntering.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collision.h"

namespace kits {

using platform::GameObject;
using platform::Vector3;
namespace mathf = platform::mathf;

namespace {
constexpr float kKmh = 3.6f;
constexpr float kStanding = 0.3f;       // m/s: below this the vehicle counts as standing
constexpr float kAgainst = 0.5f;        // m/s: throttle against a motion faster than this brakes
constexpr float kContactChange = 1.0f;  // m/s in one step: more than ground friction takes
constexpr float kSlideTurn = 0.5f;      // degrees: a travel turned less than this was not turned

Vector3 flat(Vector3 v) {
    return {v.x, 0.0f, v.z};
}
}  // namespace

void VehicleController::reflect(platform::Reflect<VehicleController>& r) {
    r.field("throttle", &VehicleController::throttle)
        .field("brake", &VehicleController::brake)
        .field("steering", &VehicleController::steering)
        .field("boost", &VehicleController::boost)
        .field("keyboard", &VehicleController::keyboard)
        .field("bike", &VehicleController::bike)
        .field("topSpeed", &VehicleController::topSpeed)
        .field("reverseTopSpeed", &VehicleController::reverseTopSpeed)
        .field("acceleration", &VehicleController::acceleration)
        .field("brakeDeceleration", &VehicleController::brakeDeceleration)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("turnRate", &VehicleController::turnRate)
        .field("fullTurnSpeed", &VehicleController::fullTurnSpeed)
        .field("gripAcceleration", &VehicleController::gripAcceleration)
        .field("steerResponse", &VehicleController::steerResponse)
        .field("slideAlongWalls", &VehicleController::slideAlongWalls)
        .field("slideAngle", &VehicleController::slideAngle)
        .field("gearCount", &VehicleController::gearCount)
        .field("idleRpm", &VehicleController::idleRpm)
        .field("maxRpm", &VehicleController::maxRpm)
        .field("shiftUpRpm", &VehicleController::shiftUpRpm)
        .field("shiftDownRpm", &VehicleController::shiftDownRpm)
        .field("powerShiftBoost", &VehicleController::powerShiftBoost)
        .field("powerShiftDrain", &VehicleController::powerShiftDrain)
        .field("powerShiftRefill", &VehicleController::powerShiftRefill)
        .field("ejectSpeed", &VehicleController::ejectSpeed)
        .field("automaticGear", &VehicleController::automaticGear)
        .field("neutralGear", &VehicleController::neutralGear)
        .field("currentGear", &VehicleController::currentGear)
        .field("speed", &VehicleController::speed)
        .field("motorRpm", &VehicleController::motorRpm)
        .field("powerShift", &VehicleController::powerShift)
        .op("SetThrottle", &VehicleController::SetThrottle)
        .op("SetBrake", &VehicleController::SetBrake)
        .op("SetSteering", &VehicleController::SetSteering)
        .op("ShiftUp", &VehicleController::ShiftUp)
        .op("ShiftDown", &VehicleController::ShiftDown)
        .op("SetAutomatic", &VehicleController::SetAutomatic)
        .op("Release", &VehicleController::release)
        .validate([](const VehicleController& c) -> std::optional<platform::Invalid> {
            if (c.gearCount < 1) return platform::Invalid{"gearCount", "needs at least one forward gear"};
            if (c.topSpeed <= 0.0f) return platform::Invalid{"topSpeed", "must be above 0"};
            if (c.reverseTopSpeed < 0.0f) return platform::Invalid{"reverseTopSpeed", "must not be negative"};
            if (c.idleRpm < 0.0f || c.maxRpm <= c.idleRpm)
                return platform::Invalid{"maxRpm", "must be above idleRpm (and idleRpm not negative)"};
            if (c.gripAcceleration < 0.0f)
                return platform::Invalid{"gripAcceleration", "must not be negative"};
            if (c.steerResponse < 0.0f) return platform::Invalid{"steerResponse", "must not be negative"};
            if (c.slideAngle < 0.0f || c.slideAngle > 90.0f)
                return platform::Invalid{"slideAngle", "must be within 0 to 90 degrees"};
            if (c.ejectSpeed < 0.0f) return platform::Invalid{"ejectSpeed", "must not be negative"};
            if (c.shiftDownRpm >= c.shiftUpRpm)
                return platform::Invalid{"shiftDownRpm", "must be below shiftUpRpm"};
            return std::nullopt;
        });
}

// Gives the limit in m/s. Forward gears share the top speed evenly: at 180 km/h (50 m/s) with 5
// gears, gear 2 ends at 20. Gear 0 and below is reverse, and a number above the last gear counts
// as the last.
float VehicleController::gearTopSpeed(int gear) const {
    if (gear <= 0) return reverseTopSpeed / kKmh;
    const int n = std::max<int>(1, gearCount);
    return topSpeed / kKmh * static_cast<float>(std::min(gear, n)) / static_cast<float>(n);
}

void VehicleController::release() {
    throttle = 0.0f;
    brake = 0.0f;
    steering = 0.0f;
    boost = false;
}

void VehicleController::SetThrottle(float v) {
    throttle = mathf::clamp(v, -1.0f, 1.0f);
}
void VehicleController::SetBrake(float v) {
    brake = mathf::clamp01(v);
}
void VehicleController::SetSteering(float v) {
    steering = mathf::clamp(v, -1.0f, 1.0f);
}

// The manual order is reverse (gear 0), neutral, then 1 up to gearCount. Neutral is a flag beside
// currentGear, which stays at 1 meanwhile, so the flag has to be tested before the gear number.
void VehicleController::ShiftUp() {
    if (automaticGear) return;
    if (neutralGear) {
        neutralGear = false;
        currentGear = 1;
    } else if (currentGear <= 0) {
        neutralGear = true;
        currentGear = 1;
    } else if (currentGear < gearCount) {
        ++currentGear;
    }
}

// Mirrors ShiftUp: gear 1 goes to neutral, neutral to reverse, and in reverse nothing happens.
void VehicleController::ShiftDown() {
    if (automaticGear) return;
    if (neutralGear) {
        neutralGear = false;
        currentGear = 0;
    } else if (currentGear > 1) {
        --currentGear;
    } else if (currentGear == 1) {
        neutralGear = true;
    }
}

// A vehicle standing without throttle in automatic has neutralGear set, and switching to manual
// keeps it, so a shift is needed before the throttle drives.
void VehicleController::SetAutomatic(bool automatic) {
    automaticGear = automatic;
    if (!automatic && currentGear < 0) currentGear = 0;
}

namespace {
// Live vehicles, held by Ref so that destroyed ones simply read as empty.
std::vector<platform::Ref<VehicleController>>& known() {
    static std::vector<platform::Ref<VehicleController>> list;
    return list;
}
}  // namespace

const std::vector<VehicleController*>& VehicleController::vehicles() {
    auto& list = known();
    std::erase_if(list, [](const platform::Ref<VehicleController>& r) { return !r; });
    // One list, refilled: the entering sequence asks every frame.
    static std::vector<VehicleController*> out;
    out.clear();
    for (auto& r : list) out.push_back(r.get());
    return out;
}

// The result of vehicles() is not needed; the call drops entries of destroyed vehicles, so the
// list does not grow as vehicles come and go.
void VehicleController::awake() {
    vehicles();
    known().emplace_back(this);
}

void VehicleController::onEnable() {
    // Switching off leaves velocity_ at 0, so a body already moving at more than 1 m/s along its
    // forward axis hands over its speed here, and a slower one starts from 0.
    velocity_ = readVelocity();
}

void VehicleController::onDisable() {
    release();
    keyThrottle_ = keySteering_ = keyBrake_ = keyBoost_ = false;
    velocity_ = 0.0f;
    sent_ = Vector3::zero();
}

float VehicleController::readVelocity() const {
    if (platform::Rigidbody* body = simulatedBody(gameObject())) {
        // Wheels grip: the small loss to ground friction within a step is not the car's. A larger
        // difference is a collision, a wall or a push, and the body's value wins.
        const float measured = Vector3::dot(body->velocity(), transform().forward());
        // With 10 m/s carried over, a measured 9.8 keeps 10, but a wall that leaves 2 gives 2.
        return std::fabs(measured - velocity_) > kContactChange ? measured : velocity_;
    }
    return velocity_;
}

std::optional<VehicleController::Slide> VehicleController::readSlide() const {
    if (!slideAlongWalls || sent_ == Vector3::zero()) return std::nullopt;
    platform::Rigidbody* body = simulatedBody(gameObject());
    if (!body) return std::nullopt;
    const Vector3 travel = flat(body->velocity());
    const float speedNow = travel.magnitude();
    if (speedNow <= kStanding) return std::nullopt;
    // Sent backward, the travel is compared with the tail's direction.
    const float sign = velocity_ < 0.0f ? -1.0f : 1.0f;
    const float turned = Vector3::signedAngle(sent_ * sign, travel * sign, Vector3::up());
    if (std::fabs(turned) < kSlideTurn) return std::nullopt;
    if (std::fabs(turned) > slideAngle) {
        // Too steep to slide: the car stops against the barrier rather than bouncing back off it.
        const float measured = Vector3::dot(body->velocity(), transform().forward());
        return Slide{measured * velocity_ > 0.0f ? measured : 0.0f, 0.0f};
    }
    // The car keeps the part of its speed that lay along the new direction: neither a bounce off
    // the barrier nor the scrape of the hit itself changes it (a glancing hit costs little, a
    // steep one much).
    return Slide{velocity_ * std::cos(turned * mathf::kDeg2Rad), turned};
}

void VehicleController::move(float v, float yawDegrees, float dt) {
    platform::Transform& t = transform();
    if (platform::Rigidbody* body = simulatedBody(gameObject())) {
        // The body keeps what gravity and contacts did vertically; sideways slip is taken out.
        const Vector3 forward = t.forward();
        const Vector3 old = body->velocity();
        const float vertical = old.y - forward.y * Vector3::dot(old, forward);
        body->setVelocity(forward * v + Vector3{0.0f, vertical, 0.0f});
        const Vector3 spin = body->angularVelocity();
        body->setAngularVelocity({spin.x, yawDegrees / dt * mathf::kDeg2Rad, spin.z});
        const Vector3 sent = flat(forward * v);
        sent_ = sent.magnitude() > 1e-4f ? sent.normalized() : Vector3::zero();
        return;
    }
    if (yawDegrees != 0.0f) t.rotate(Vector3::up(), yawDegrees, platform::Space::World);
    t.setPosition(t.position() + t.forward() * (v * dt));
}

void VehicleController::update() {
    if (!keyboard) return;
    // Where the kit manages the player's driving, the keys drive only the vehicle the player sits
    // in: a parked car that a mission script switched back on stays where it is.
    if (const VehicleKitManager* m = VehicleKitManager::instance(); m && m->drivenVehicle() != &gameObject())
        return;
    using platform::Input;
    using platform::KeyCode;
    auto held = [](KeyCode a, KeyCode b) { return Input::getKey(a) || Input::getKey(b); };
    // An input follows its keys (and a gamepad's stick, added to them) while one of them is held
    // and goes back to 0 when the last one is let go; with none held it keeps what code or the
    // on-screen controls set.
    auto follow = [](float& input, bool& byKeys, bool any, float keyValue) {
        if (any)
            input = keyValue;
        else if (byKeys)
            input = 0.0f;
        byKeys = any;
    };
    const bool up = held(KeyCode::W, KeyCode::UpArrow), down = held(KeyCode::S, KeyCode::DownArrow);
    const bool right = held(KeyCode::D, KeyCode::RightArrow), left = held(KeyCode::A, KeyCode::LeftArrow);
    const float vertical = Input::getAxis(platform::InputAxis::Vertical);
    const float horizontal = Input::getAxis(platform::InputAxis::Horizontal);
    follow(throttle, keyThrottle_, up || down || vertical != 0.0f,
           std::clamp(static_cast<float>(up) - static_cast<float>(down) + vertical, -1.0f, 1.0f));
    const bool steeringKeys = right || left || horizontal != 0.0f;
    float steer = std::clamp(static_cast<float>(right) - static_cast<float>(left) + horizontal, -1.0f, 1.0f);
    if (steeringKeys && steerResponse > 0.0f) {
        // From where the keys left it (straight ahead when they change side) towards their value.
        const float from = keySteering_ && steering * steer > 0.0f ? steering : 0.0f;
        steer = mathf::moveTowards(from, steer, steerResponse * platform::Time::deltaTime());
    }
    follow(steering, keySteering_, steeringKeys, steer);
    const bool space = Input::getKey(KeyCode::Space);
    follow(brake, keyBrake_, space, 1.0f);
    const bool shift = Input::getKey(KeyCode::LeftShift);
    if (shift || keyBoost_) boost = shift;
    keyBoost_ = shift;
    if (Input::getKeyDown(KeyCode::E)) ShiftUp();
    if (Input::getKeyDown(KeyCode::Q)) ShiftDown();
}

void VehicleController::fixedUpdate() {
    const float dt = platform::Time::deltaTime();
    if (dt <= 0.0f) return;
    const std::optional<Slide> slide = readSlide();
    float v = slide ? slide->velocity : readVelocity();
    const float thr = mathf::clamp(throttle, -1.0f, 1.0f);
    const bool boosting = boost && thr > 0.0f && powerShift > 0.0f;

    // Which way the drive pushes (step 2), and how hard throttle against the motion brakes.
    float drive = 0.0f;    // +1 forward, -1 backward, 0 none
    float against = 0.0f;  // braking from throttle held against the motion
    int driveGear = currentGear;
    if (automaticGear) {
        if ((v > kAgainst && thr < 0.0f) || (v < -kAgainst && thr > 0.0f)) {
            against = brakeDeceleration * std::fabs(thr);
        } else if (thr > 0.0f) {
            driveGear = std::max(1, currentGear);
            drive = 1.0f;
        } else if (thr < 0.0f) {
            driveGear = 0;
            drive = -1.0f;
        }
    } else if (!neutralGear) {
        if (thr > 0.0f)
            drive = currentGear <= 0 ? -1.0f : 1.0f;
        else if (thr < 0.0f)
            against = brakeDeceleration * -thr;
    }
    // 1. Brake and roll, before the drive so that the limiter holds the top speed exactly.
    const float decel = (brakeDeceleration * mathf::clamp01(brake) + rollingResistance + against) * dt;
    v = mathf::moveTowards(v, 0.0f, decel);

    // 2. Drive.
    if (drive != 0.0f) {
        const float torque =
            driveGear <= 0 ? 1.0f : 1.0f / (1.0f + 0.25f * static_cast<float>(driveGear - 1));
        float a = acceleration * std::fabs(thr) * torque * (boosting ? 1.0f + powerShiftBoost : 1.0f);
        const float limit = driveGear <= 0 ? gearTopSpeed(0) : gearTopSpeed(driveGear);
        if (std::fabs(v) >= limit && v * drive > 0.0f) a = 0.0f;
        float next = v + drive * a * dt;
        // The limiter never pushes past the gear's top speed.
        if (drive > 0.0f && v < limit) next = std::min(next, limit);
        if (drive < 0.0f && v > -limit) next = std::max(next, -limit);
        v = next;
    }

    v = mathf::clamp(v, -gearTopSpeed(0), topSpeed / kKmh);

    // 3. Steer.
    const float turnShare = fullTurnSpeed > 0.0f ? std::min(1.0f, std::fabs(v) * kKmh / fullTurnSpeed) : 1.0f;
    float rate = turnRate * turnShare;
    if (gripAcceleration > 0.0f && std::fabs(v) > 0.0f)
        rate = std::min(rate, gripAcceleration / std::fabs(v) * mathf::kRad2Deg);
    const float yaw = mathf::clamp(steering, -1.0f, 1.0f) * rate * mathf::sign(v) * dt;
    float yawTurn = v == 0.0f ? 0.0f : yaw;
    if (slide) yawTurn += slide->yaw;

    // 4. Move.
    move(v, yawTurn, dt);
    velocity_ = v;

    // 5-8. Gearbox, revolutions, power shift, speed.
    updateGearbox(v);
    if (boosting)
        powerShift = std::max(0.0f, powerShift - powerShiftDrain * dt);
    else
        powerShift = std::min(100.0f, powerShift + powerShiftRefill * dt);
    powerShift = mathf::clamp(powerShift, 0.0f, 100.0f);
    speed = std::fabs(v) * kKmh;
}

void VehicleController::updateGearbox(float v) {
    const float span = maxRpm - idleRpm;
    const float thr = mathf::clamp(throttle, -1.0f, 1.0f);
    auto rpmIn = [&](int gear) {
        const float top = gearTopSpeed(gear);
        // Revolutions rise evenly with speed: from 1000 idle to 7000 at most, half the gear's top
        // speed gives 4000. A top of 0, as in reverse with reverseTopSpeed 0, reads as full and
        // avoids dividing by zero.
        return idleRpm + span * (top > 0.0f ? std::min(1.0f, std::fabs(v) / top) : 1.0f);
    };
    const bool standing = std::fabs(v) <= kStanding;
    if (automaticGear) {
        if (v < -kStanding) {
            currentGear = 0;
        } else if (v > kStanding) {
            currentGear = std::clamp<int>(currentGear, 1, gearCount);
            const float rpm = rpmIn(currentGear);
            // At most one gear changes per step, so after a sudden stop from a high gear to a slow
            // roll it comes down over several steps.
            if (rpm >= shiftUpRpm && currentGear < gearCount)
                ++currentGear;
            else if (rpm < shiftDownRpm && currentGear > 1 && rpmIn(currentGear - 1) < shiftUpRpm)
                --currentGear;  // not when the lower gear would shift straight back up
        } else {
            currentGear = thr < 0.0f ? 0 : 1;
        }
        // In automatic, neutral only reports standing without throttle; it is worked out anew each
        // step and does not hold back the drive.
        neutralGear = standing && thr == 0.0f;
    }
    // With no road speed to follow, the motor follows the throttle in either direction.
    if (neutralGear || standing)
        motorRpm = idleRpm + span * std::fabs(thr);
    else
        motorRpm = rpmIn(currentGear);
    motorRpm = mathf::clamp(motorRpm, idleRpm, maxRpm);
}

void VehicleController::onCollisionEnter(const platform::Collision& collision) {
    // An ejectSpeed of 0 switches ejection off.
    if (ejectSpeed <= 0.0f || collision.relativeVelocity.magnitude() < ejectSpeed) return;
    GameObject* player = nullptr;
    if (VehicleKitManager* m = VehicleKitManager::instance()) player = m->playerObject();
    if (!player) player = platform::findWithTag("Player");
    if (player)
        if (auto* entering = player->getComponent<VehicleEntering>();
            entering && entering->vehicle == &gameObject()) {
            // Used only when the player's own component names this vehicle; otherwise the call at
            // the end gets the vehicle. The return keeps one crash from doing both.
            entering->ejectDriver();
            return;
        }
    VehicleEntering::ejectDriverOf(gameObject());
}

}  // namespace kits
