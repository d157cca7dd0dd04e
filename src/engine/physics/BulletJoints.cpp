// Joints between bodies: a Joint component becomes a Bullet cone-twist or hinge constraint once
// both its bodies are in the dynamics world, and the constraint goes before either body does.
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include "engine/physics/BulletState.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kJointIterations = 30;
// m/s and rad/s below which a jointed body may fall asleep (Bullet's own: 0.8 and 1.0).
constexpr float kJointSleepLinear = 1.6f;
constexpr float kJointSleepAngular = 2.5f;

float radians(float degrees, float lo, float hi) {
    return std::clamp(std::isfinite(degrees) ? degrees : 0.0f, lo, hi) * kDegToRad;
}

}  // namespace

void BulletPhysics::jointEnabled(platform::Joint& j) {
    if (!j.gameObject().isLive() || j.gameObject().isTemplate()) return;
    impl_->enableJoint(j);
}

void BulletPhysics::jointDisabled(platform::Joint& j) {
    impl_->disableJoint(j);
}

void BulletPhysics::ignoreCollisions(platform::Rigidbody& a, platform::Rigidbody& b) {
    if (&a == &b) return;
    impl_->keptApart.emplace_back(&a, &b);
    impl_->regroupWanted = impl_->jointsWaiting = true;  // taken up at the next step
}

void BulletPhysics::Impl::enableJoint(platform::Joint& j) {
    for (const auto& e : joints)
        if (e->joint == &j) return;
    auto e = std::make_unique<JointEntry>();
    e->joint = &j;
    e->handle = j.handle();
    joints.push_back(std::move(e));
    jointsWaiting = true;
}

void BulletPhysics::Impl::disableJoint(platform::Joint& j) {
    for (auto it = joints.begin(); it != joints.end(); ++it) {
        if ((*it)->joint != &j) continue;
        if ((*it)->constraint) {
            dynamics.removeConstraint((*it)->constraint.get());
            if ((*it)->a) (*it)->a->body->activate(true);
            if ((*it)->b) (*it)->b->body->activate(true);
        }
        joints.erase(it);
        regroupJointedBodies();
        return;
    }
}

void BulletPhysics::Impl::releaseJointsOf(const BodyEntry& b) {
    bool released = false;
    const size_t apart = keptApart.size();
    std::erase_if(keptApart, [&](const auto& p) { return p.first == b.rb || p.second == b.rb; });
    released = keptApart.size() != apart;
    for (auto& e : joints) {
        if (!e->constraint || (e->a != &b && e->b != &b)) continue;
        dynamics.removeConstraint(e->constraint.get());
        e->constraint.reset();
        BodyEntry* other = e->a == &b ? e->b : e->a;
        if (other && other->body) other->body->activate(true);
        e->a = e->b = nullptr;
        jointsWaiting = true;
        released = true;
    }
    if (released) regroupJointedBodies();
}

void BulletPhysics::Impl::clearJoints() {
    for (auto& e : joints)
        if (e->constraint) dynamics.removeConstraint(e->constraint.get());
    joints.clear();
    keptApart.clear();
    jointsWaiting = regroupWanted = false;
}

void BulletPhysics::Impl::buildJoints() {
    jointsWaiting = false;
    bool built = false;
    for (auto& e : joints) {
        if (e->constraint) continue;
        platform::Joint& j = *e->joint;
        auto bodyIn = [&](const Rigidbody* rb) -> BodyEntry* {
            if (!rb) return nullptr;
            auto it = bodies.find(rb);
            if (it == bodies.end() || !it->second->inWorld || !it->second->body) return nullptr;
            return it->second.get();
        };
        BodyEntry* a = bodyIn(j.gameObject().getComponent<Rigidbody>());
        BodyEntry* b = bodyIn(j.connectedBody.get());
        if (!a || !b || a == b) {
            jointsWaiting = true;  // one of them is not (yet) taking part
            continue;
        }
        const Transform& t = j.transform();
        const Vector3 pivot = t.transformPoint(j.anchor);
        Vector3 axis = (t.rotation() * j.axis).normalized();
        if (!finite(pivot) || axis == Vector3::zero()) {
            platform::log(j.gameObject().path() + ": Joint: refused a non-finite anchor or a zero axis");
            jointsWaiting = true;
            continue;
        }
        // The joint's frame in the world: the pivot, with Bullet's twist axis (x) for a cone or its
        // hinge axis (z) along the joint's axis.
        const Vector3 boneAxis = j.kind == platform::JointKind::Hinge ? Vector3::forward() : Vector3::right();
        const btTransform frame(bt(Quaternion::fromToRotation(boneAxis, axis)), bt(pivot));
        const btTransform inA = a->body->getWorldTransform().inverse() * frame;
        const btTransform inB = b->body->getWorldTransform().inverse() * frame;
        if (j.kind == platform::JointKind::Hinge) {
            auto hinge = std::make_unique<btHingeConstraint>(*a->body, *b->body, inA, inB);
            const float lo = radians(std::min(j.lowLimit, j.highLimit), -180.0f, 180.0f);
            const float hi = radians(std::max(j.lowLimit, j.highLimit), -180.0f, 180.0f);
            hinge->setLimit(lo, hi, 0.9f, 0.3f, 1.0f);
            e->constraint = std::move(hinge);
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, inA, inB);
            const float swing = radians(j.swingLimit, 0.0f, 175.0f);
            cone->setLimit(swing, swing, radians(j.twistLimit, 0.0f, 175.0f), 0.8f, 0.3f, 1.0f);
            e->constraint = std::move(cone);
        }
        // Chains of light limbs on heavier parts need more solver passes than a lone contact to
        // hold together at the landings.
        e->constraint->setOverrideNumSolverIterations(kJointIterations);
        // Jointed limbs settle with small twitches at their limits that would keep a whole chain
        // awake: they sleep from slower speeds than a lone body does.
        for (BodyEntry* x : {a, b})
            if (!x->kinematic) x->body->setSleepingThresholds(kJointSleepLinear, kJointSleepAngular);
        e->a = a;
        e->b = b;
        dynamics.addConstraint(e->constraint.get(), true);
        a->body->activate(true);
        b->body->activate(true);
        built = true;
    }
    if (built || regroupWanted) regroupJointedBodies();
}

// The parts of one jointed body (a ragdoll) press on each other only through their joints: their
// shapes overlap where limbs meet, and contacts there would fight the joints' limits.
void BulletPhysics::Impl::regroupJointedBodies() {
    regroupWanted = false;
    std::vector<std::pair<BodyEntry*, uint64_t>> before;
    for (BodyEntry* b : bodyList) {
        before.emplace_back(b, b->jointGroup);
        b->jointGroup = 0;
    }
    // The ties: held joints, and the pairs kept apart whose bodies both take part (a pair whose
    // body went is dropped with it).
    std::vector<std::pair<BodyEntry*, BodyEntry*>> ties;
    for (auto& e : joints)
        if (e->constraint) ties.emplace_back(e->a, e->b);
    std::erase_if(keptApart, [&](const auto& p) {
        auto a = bodies.find(p.first), b = bodies.find(p.second);
        if (a == bodies.end() || b == bodies.end()) return true;
        ties.emplace_back(a->second.get(), b->second.get());
        return false;
    });
    // Groups by repeated merging: each tie gives both bodies the lower of their groups, a group
    // being named by the lowest creation id among its bodies (so it keeps its name as it grows).
    for (bool changed = true; changed;) {
        changed = false;
        for (auto [a, b] : ties) {
            const uint64_t ga = a->jointGroup ? a->jointGroup : a->id + 1;
            const uint64_t gb = b->jointGroup ? b->jointGroup : b->id + 1;
            const uint64_t g = std::min(ga, gb);
            if (a->jointGroup != g || b->jointGroup != g) {
                a->jointGroup = b->jointGroup = g;
                changed = true;
            }
        }
    }
    // The bodies whose group changed pair again under the new groups.
    for (auto [b, was] : before)
        if (b->jointGroup != was && b->inWorld && b->body->getBroadphaseHandle())
            dynamics.getBroadphase()->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(
                b->body->getBroadphaseHandle(), &dispatcher);
}

}  // namespace engine
