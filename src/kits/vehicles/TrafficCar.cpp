#include "kits/vehicles/TrafficCar.h"

#include "platform/core/Checks.h"

#include <cmath>

#include "kits/vehicles/VehicleBody.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"

namespace kits {

using platform::Vector3;

void TrafficCar::reflect(platform::Reflect<TrafficCar>& r) {
    r.field("path", &TrafficCar::path)
        .field("speed", &TrafficCar::speed)
        .field("loop", &TrafficCar::loop)
        .field("targetIndex", &TrafficCar::targetIndex)
        .field("finished", &TrafficCar::finished)
        .validate([](const TrafficCar& c) -> std::optional<platform::Invalid> {
            if (c.targetIndex < 0) return platform::Invalid{"targetIndex", "must not be negative"};
            return platform::checks::notNegative("speed", c.speed);
        });
}

TrafficPath* TrafficCar::route() {
    if (!path) path = gameObject().getComponentInParent<TrafficPath>();
    return path.get();
}

void TrafficCar::start() {
    if (!route())
        platform::log(gameObject().path() + ": TrafficCar has no path to drive (none set, none above)");
}

namespace {
// Stops a simulated body's travel (gravity keeps its vertical part).
void halt(platform::GameObject& o) {
    if (platform::Rigidbody* body = simulatedBody(o)) {
        body->setVelocity({0.0f, body->velocity().y, 0.0f});
        body->setAngularVelocity(Vector3::zero());
    }
}
}  // namespace

void TrafficCar::onDisable() {
    halt(gameObject());
    halted_ = true;
}

void TrafficCar::fixedUpdate() {
    TrafficPath* p = route();
    if (!p) return;
    const float dt = platform::Time::deltaTime();
    float budget = speed * dt;
    if (finished || budget <= 0.0f) {
        // Stopped: a simulated body is brought to rest once, then left to the simulation.
        if (!halted_) halt(gameObject());
        halted_ = true;
        return;
    }
    halted_ = false;
    const size_t n = p->count();
    if (n == 0) return;
    if (targetIndex < 0 || static_cast<size_t>(targetIndex) >= n) targetIndex = 0;

    platform::Transform& t = transform();
    platform::Rigidbody* body = simulatedBody(gameObject());
    Vector3 pos = t.position();
    Vector3 heading = t.forward();
    // At most one pass over the route per step, so a path of coincident points cannot spin.
    for (size_t guard = 0; guard <= n && budget > 0.0f; ++guard) {
        Vector3 goal = p->waypoint(static_cast<size_t>(targetIndex));
        // A simulated body's height is the ground's business: waypoints are met on the ground plane.
        if (body) goal.y = pos.y;
        Vector3 toGoal = goal - pos;
        const float dist = toGoal.magnitude();
        if (dist > 1e-6f) {
            Vector3 dir = toGoal / dist;
            Vector3 yawDir{dir.x, 0.0f, dir.z};
            if (yawDir.sqrMagnitude() > 1e-8f) heading = yawDir.normalized();
            if (dist > budget) {
                pos = pos + dir * budget;
                budget = 0.0f;
                break;
            }
            budget -= dist;
        }
        pos = goal;
        if (static_cast<size_t>(targetIndex) + 1 < n) {
            ++targetIndex;
        } else if (loop) {
            targetIndex = 0;
        } else {
            finished = true;
            break;
        }
    }
    t.setRotation(platform::Quaternion::lookRotation(heading));
    if (body) {
        // The body travels there over the step; gravity keeps its say vertically.
        const Vector3 v = (pos - t.position()) / dt;
        body->setVelocity({v.x, body->velocity().y, v.z});
        return;
    }
    t.setPosition(pos);
}

}  // namespace kits
