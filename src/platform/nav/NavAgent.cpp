/*
 * Walks an object in a straight line toward a point and registers that component for content to
 * use. Setting a destination only stores the point and raises the path flag; the per-frame update
 * does the moving, turning and optional ground snap. Distances are measured with height removed,
 * so the arrival test and the walk agree on when to stop.
 */
#include "platform/nav/NavAgent.h"

#include "platform/core/Checks.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace platform {

namespace {
// Arrival tolerance: a walk that ends stoppingDistance short lands within float error of it.
constexpr float kArrivalSlack = 1e-4f;

Vector3 flatOffset(const Vector3& from, const Vector3& to) {
    return {to.x - from.x, 0.0f, to.z - from.z};
}
}  // namespace

void NavAgent::reflect(Reflect<NavAgent>& r) {
    r.field("destination", &NavAgent::destination)
        .field("speed", &NavAgent::speed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("isStopped", &NavAgent::isStopped)
        .field("hasPath", &NavAgent::hasPath)
        .field("followGround", &NavAgent::followGround)
        .field("groundProbe", &NavAgent::groundProbe)
        .field("baseOffset", &NavAgent::baseOffset)
        .op("SetDestination", &NavAgent::SetDestination)
        .op("ResetPath", &NavAgent::resetPath)
        .validate([](const NavAgent& a) -> std::optional<Invalid> {
            return checks::first(checks::notNegative("speed", a.speed),
                                 checks::notNegative("stoppingDistance", a.stoppingDistance),
                                 checks::positive("groundProbe", a.groundProbe));
        });
}

void NavAgent::setDestination(const Vector3& point) {
    destination = point;
    hasPath = true;
}

void NavAgent::resetPath() {
    hasPath = false;
    velocity_ = Vector3::zero();
}

float NavAgent::remainingDistance() const {
    if (!hasPath) return 0.0f;
    return flatOffset(transform().position(), destination).magnitude();
}

bool NavAgent::arrived() const {
    // Without a path the remaining distance reads 0, which would pass the comparison, so hasPath
    // is tested first.
    return hasPath && remainingDistance() <= stoppingDistance + kArrivalSlack;
}

void NavAgent::update() {
    // Cleared before the early returns, so a frame without movement reports zero velocity.
    velocity_ = Vector3::zero();
    if (!hasPath || isStopped) return;
    const float dt = Time::deltaTime();
    if (dt <= 0.0f) return;
    Transform& t = transform();
    const Vector3 here = t.position();
    const Vector3 offset = flatOffset(here, destination);
    const float distance = offset.magnitude();
    if (distance <= stoppingDistance + kArrivalSlack) return;
    const Vector3 dir = offset / distance;
    // With speed 3.5 and dt 0.02 a full step is 0.07; if only 0.05 is left before the stopping
    // point, the step is 0.05.
    const float step = std::min(speed * dt, distance - stoppingDistance);
    // A speed of 0 ends here, before the agent would turn to face its destination.
    if (step <= 0.0f) return;
    t.setPosition(here + dir * step);
    t.setRotation(Quaternion::lookRotation(dir, Vector3::up()));
    if (followGround) standOnGround();
    // Taken from the positions actually reached, so it includes a shortened last step and any
    // height change from the ground snap.
    velocity_ = (t.position() - here) / dt;
}

void NavAgent::standOnGround() {
    Transform& t = transform();
    const Vector3 at = t.position();
    static std::vector<RaycastHit> hits;  // kept between calls: no allocation per frame
    // Starting above the agent also finds rising ground: at height 5 with groundProbe 2, the ray
    // covers heights 7 down to 3.
    Physics::raycastAll(at + Vector3::up() * groundProbe, Vector3::down(), hits, groundProbe * 2.0f);
    for (const RaycastHit& hit : hits) {
        const Collider* c = hit.collider.get();
        if (!c || c->transform().isChildOf(t)) continue;  // the agent's own colliders
        t.setPosition({at.x, hit.point.y + baseOffset, at.z});
        return;
    }
}

void registerNav(Registry& registry) {
    registry.component<NavAgent>("NavAgent");
}

}  // namespace platform
