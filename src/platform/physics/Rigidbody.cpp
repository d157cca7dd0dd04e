/*
 * Game code's requests to a body are collected here and not carried out: setters and addForce
 * check their vector, then record it in pending_, which the physics backend reads and clears.
 * Results come back through setSimulatedState, which overwrites the velocities and the sleeping
 * state.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Checks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"

namespace platform {

namespace {
// One NaN added to a pending sum would turn the whole sum into NaN, so vectors are tested before
// they are stored.
bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints)
        .op("WakeUp", &Rigidbody::wakeUp)
        .validate([](const Rigidbody& b) {
            // The first failing field is the one reported, in the order mass, drag, angularDrag.
            if (auto bad = checks::notNegative("mass", b.mass)) return bad;
            if (auto bad = checks::notNegative("drag", b.drag)) return bad;
            return checks::notNegative("angularDrag", b.angularDrag);
        });
}

void Rigidbody::setVelocity(const Vector3& v) {
    if (!finite(v)) {
        log(gameObject().path() + ": Rigidbody.velocity: refused a non-finite value");
        return;
    }
    velocity_ = v;
    // The flag marks the request because the value cannot: a velocity set to zero must still reach
    // the backend. Of several calls before a step the last one wins, unlike forces, which add up.
    pending_.velocity = true;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (!finite(w)) {
        log(gameObject().path() + ": Rigidbody.angularVelocity: refused a non-finite value");
        return;
    }
    angularVelocity_ = w;
    pending_.angularVelocity = true;
}

void Rigidbody::addForce(const Vector3& f, ForceMode mode) {
    if (!finite(f)) {
        log(gameObject().path() + ": Rigidbody.addForce: refused a non-finite value");
        return;
    }
    // Each mode has its own sum, since mass and step length count differently in each. Two Force
    // calls of (0, 10, 0) before a step leave (0, 20, 0).
    switch (mode) {
        case ForceMode::Force:
            pending_.force = pending_.force + f;
            break;
        case ForceMode::Acceleration:
            pending_.acceleration = pending_.acceleration + f;
            break;
        case ForceMode::Impulse:
            pending_.impulse = pending_.impulse + f;
            break;
        case ForceMode::VelocityChange:
            pending_.velocityChange = pending_.velocityChange + f;
            break;
    }
}

Vector3 Rigidbody::position() const {
    return transform().position();
}

void Rigidbody::wakeUp() {
    // isSleeping() keeps its old answer until the backend next reports the body's state.
    pending_.wake = true;
}

void Rigidbody::onEnable() {
    if (auto* s = findService<PhysicsService>()) s->rigidbodyEnabled(*this);
}

void Rigidbody::onDisable() {
    if (auto* s = findService<PhysicsService>()) s->rigidbodyDisabled(*this);
}

}  // namespace platform
