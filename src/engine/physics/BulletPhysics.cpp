/*
 * Mirrors enabled colliders and rigidbodies into a Bullet world and reports what happens there to
 * game code. A step reads changed components, simulates, writes poses back, compares the touching
 * pairs with those of the step before, and then calls the trigger and collision hooks. Collider
 * and body entries are shared by these stages through raw pointers, so hooks, which may remove
 * entries, run last and find their targets again through handles. Bodies are rebuilt lazily:
 * changes mark them dirty, and a flush must come before Bullet or a ray reads them. Ray casts walk
 * Bullet's broadphase trees directly, with their own shape tests.
 */
#include "engine/physics/BulletPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace engine {

using platform::Behaviour;
using platform::Collider;
using platform::ColliderShape;
using platform::Component;
using platform::GameObject;
using platform::Handle;
using platform::HandleTable;
using platform::Quaternion;
using platform::Rigidbody;
using platform::RigidbodyConstraints;
using platform::Transform;
using platform::Vector3;

namespace {

// Stored as the user index of a Bullet object, these tell which entry type its untyped user
// pointer leads to. A pointer set with the wrong tag would be cast to the wrong struct.
constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
// Solid pairs touch within this distance (where Bullet's solver starts to act on them); triggers
// need a true overlap and keep it while the shapes are closer than kTriggerKeep.
constexpr float kTouch = 0.02f;
constexpr float kTriggerKeep = 0.01f;
// Floor for half extents, radii and scaled terrain sizes, so a collider of size zero still gets a
// shape with volume and the ray tests can divide by its radius.
constexpr float kMinDimension = 1e-4f;
// An infinite distance is accepted for a ray and cut to this length, which keeps products such as
// direction times distance finite.
constexpr float kMaxRay = 1e6f;
constexpr size_t kEventLogCap = 100000;

btVector3 bt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Vector3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quaternion quat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// The basis is checked through the quaternion extracted from it, so position and rotation are both
// covered by seven tests.
bool finiteTransform(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    const btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}
Vector3 absV(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// What a collider's shape was built from; a change rebuilds it.
struct ShapeKey {
    ColliderShape kind = ColliderShape::Box;
    bool trigger = false;
    Vector3 center, dims, scale;
    int direction = 0;
    int32_t resolution = 0;
    // Only the number of height samples takes part in the comparison, so editing heights in place
    // without changing their count does not by itself cause a rebuild.
    size_t samples = 0;
    bool operator==(const ShapeKey& o) const {
        return kind == o.kind && trigger == o.trigger && center == o.center && dims == o.dims &&
               scale == o.scale && direction == o.direction && resolution == o.resolution &&
               samples == o.samples;
    }
};

// The casts rely on shape() naming the concrete class of the collider. Fields that a kind does not
// use keep their defaults and therefore compare equal from one key to the next.
ShapeKey keyOf(const Collider& c) {
    ShapeKey k;
    k.kind = c.shape();
    k.trigger = c.isTrigger;
    k.center = c.center;
    // The world scale includes that of the parents, so scaling an ancestor changes the key and
    // rebuilds the shape, although nothing on the collider itself changed.
    k.scale = c.transform().lossyScale();
    switch (k.kind) {
        case ColliderShape::Box:
            k.dims = static_cast<const platform::BoxCollider&>(c).size;
            break;
        case ColliderShape::Sphere:
            k.dims.x = static_cast<const platform::SphereCollider&>(c).radius;
            break;
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const platform::CapsuleCollider&>(c);
            k.dims = {cap.radius, cap.height, 0.0f};
            k.direction = static_cast<int>(cap.direction);
            break;
        }
        case ColliderShape::Terrain: {
            auto& t = static_cast<const platform::TerrainCollider&>(c);
            k.dims = {t.size.x, 0.0f, t.size.z};  // size.y is unused
            k.resolution = t.resolution;
            k.samples = t.heights.size();
            break;
        }
    }
    return k;
}

bool finiteKey(const ShapeKey& k) {
    return finite(k.center) && finite(k.dims) && finite(k.scale);
}

// Colliders point at their body and bodies list their colliders, so one of the two types has to be
// declared ahead.
struct BodyEntry;

struct ColliderEntry {
    Collider* collider = nullptr;
    Handle handle;
    uint64_t id = 0;
    ShapeKey key;
    BodyEntry* body = nullptr;
    // Owned here even when a body uses it: the rigid body or its compound only borrows the
    // pointer, so a replaced shape has to outlive the body's next rebuild.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
    std::vector<float> heights;                 // a height field's samples (Bullet reads them in place)
    // Pose of the shape relative to its object (centre and terrain offsets), and for body members
    // relative to the body.
    btTransform offset = btTransform::getIdentity();
    btTransform local = btTransform::getIdentity();
    // The object's world pose last seen (static colliders).
    Vector3 pos;
    Quaternion rot;
    // The objects above it (parent first) when its body was resolved: any change of parent on the
    // way up may change its body or its place in the body.
    std::vector<const Transform*> above;
    size_t slot = 0;  // index in the static list
    // Exact ray tests.
    btVector3 half{0, 0, 0};
    float radius = 0.0f;
    bool refusedShape = false;  // non-finite shape values were refused (logged once)
    bool trigger() const { return key.trigger; }
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Handle handle;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<ColliderEntry*> solids, triggers;
    // Starts true, so the first flush creates the Bullet body. Until then `body` is null and
    // `inWorld` is false, and code that can run in between has to check for that.
    bool dirty = true;
    bool inWorld = false;
    // Tells whether child indices reported by Bullet mean anything. When true, child k of the
    // compound is solids[k]; when false, the body has one shape or just the placeholder.
    bool usesCompound = false;
    // Settings the body was built with.
    float mass = -1.0f, drag = -1.0f, angularDrag = -1.0f;
    bool kinematic = false, gravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // Pose last written or read.
    Vector3 pos;
    Quaternion rot;
    // Velocities before the step (relative velocities of contacts).
    btVector3 preLin{0, 0, 0}, preAng{0, 0, 0}, preCom{0, 0, 0};
};

// A pair of colliders, lower creation id first.
struct PairKey {
    uint64_t a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct PairState {
    PairKey key;
    // These pointers hold because the pairs of a collider are removed before its entry is freed.
    // Code that erases an entry must call endPairsOf first.
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    bool trigger = false;
};

// One manifold's say about one pair of colliders (a compound body's manifold may speak of several).
struct Touch {
    PairKey key;
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    float distance = 0.0f;  // the deepest point
    // Null for touches found by the trigger test in the near callback. Contact points are read
    // only for solid pairs, whose touches come from real manifolds.
    const btPersistentManifold* manifold = nullptr;
};

struct ContactData {
    btVector3 point{0, 0, 0};
    btVector3 normalOnB{0, 0, 0};  // from b towards a
    float distance = 0.0f;
};

// A trigger exit waiting for delivery: the two colliders and the objects that hear of it.
struct QueuedExit {
    // Handles rather than pointers, because delivery comes later, when a collider or an object may
    // be destroyed. The objects are stored as well, since by then the collider may have left its
    // body.
    Handle a, b;
    Handle aObject, aBody, bObject, bBody;
};

struct Classified {
    BodyEntry* body = nullptr;
    bool dynamic = false;
    bool trigger = false;
    bool placeholder = false;
};

// Turns a Bullet object into the few facts the pair filter needs. A trigger that belongs to a body
// reports that body but is not dynamic, because the trigger itself is not simulated.
Classified classify(const btCollisionObject* o) {
    Classified c;
    if (o->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        c.body = b;
        c.dynamic = !b->kinematic;
        c.placeholder = b->solids.empty();
    } else if (o->getUserIndex() == kKindCollider) {
        auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        c.body = e->body;
        c.trigger = e->trigger();
    }
    return c;
}

// Which broadphase pairs may report anything: triggers need a body on one side, solid pairs a
// simulated body on one side; nothing pairs with its own body.
struct PairFilter : btOverlapFilterCallback {
    // Bullet asks this instead of comparing its group and mask bits, so these rules alone decide.
    // A static trigger with a static box has no body and is dropped; the same trigger with a
    // kinematic body is kept. A kinematic solid with a static solid is dropped, as neither is
    // simulated.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Classified a = classify(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Classified b = classify(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (a.placeholder || b.placeholder) return false;
        // Two null bodies are equal as well, so the first half of the test keeps static colliders
        // from counting as members of one body.
        if (a.body && a.body == b.body) return false;
        if (a.trigger || b.trigger) return a.body || b.body;
        return a.dynamic || b.dynamic;
    }
};

struct RayState {
    btVector3 origin, dir, inv;
    int sign[3];
    // The farthest distance still of interest. It starts as the length of the ray; when the
    // closest hit is wanted it shrinks to the nearest one found, which prunes the rest of the
    // tree. When every hit is wanted it stays as it was.
    float best;
    uint32_t mask;
    bool triggers;
    bool all;
    // Closest hit.
    ColliderEntry* hit = nullptr;
    float t = 0.0f;
    btVector3 normal{0, 0, 0};
    // Every hit.
    std::vector<std::tuple<float, uint64_t, ColliderEntry*, btVector3>> hits;
};

// Entry distance of the ray into an AABB within [0, tmax], or false.
inline bool slab(const RayState& r, const btVector3& mn, const btVector3& mx, float tmax, float& tEnter) {
    // Narrows the interval axis by axis. From x = -5 along +x, a box from -1 to 1 gives lo = 4 and
    // hi = 6, so the entry is 4. An origin inside gives a negative lo and the entry stays 0.
    float t0 = 0.0f, t1 = tmax;
    for (int i = 0; i < 3; ++i) {
        // On an axis the ray does not move along, the inverse is a huge number: an origin between
        // the faces gives a hugely negative lo and a hugely positive hi, so the axis sets no
        // limit, while an origin outside leaves the interval empty.
        const float lo = ((r.sign[i] ? mx[i] : mn[i]) - r.origin[i]) * r.inv[i];
        const float hi = ((r.sign[i] ? mn[i] : mx[i]) - r.origin[i]) * r.inv[i];
        if (lo > t0) t0 = lo;
        if (hi < t1) t1 = hi;
        if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
}

struct ClosestShapeHit : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    const btTransform* world = nullptr;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet may report several triangles of a height field. The nearest is kept, and the
        // returned fraction lets Bullet cut the remaining part of the ray.
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // Bullet says which space the normal is in; a local one is turned by the shape's pose, so
        // `world` must be set before the test.
        normal = normalInWorldSpace ? r.m_hitNormalLocal : world->getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

// The dispatcher knows its backend, so the near callback can reach it.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    void* owner = nullptr;  // the backend's Impl
};

// Overlap of two convex shapes: the separation (negative when they overlap; for separated boxes a
// lower bound of the distance).
float boxBoxSeparation(const btVector3& ha, const btTransform& ta, const btVector3& hb,
                       const btTransform& tb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    const btVector3 t = tb.getOrigin() - ta.getOrigin();
    btVector3 ax[3] = {A.getColumn(0), A.getColumn(1), A.getColumn(2)};
    btVector3 bx[3] = {B.getColumn(0), B.getColumn(1), B.getColumn(2)};
    // Separating axis test: the largest gap over the axes tried is the result. Starting from a
    // hugely negative value lets the first axis set it.
    float worst = -BT_LARGE_FLOAT;
    auto axis = [&](const btVector3& l) {
        const float ra = ha[0] * std::fabs(l.dot(ax[0])) + ha[1] * std::fabs(l.dot(ax[1])) +
                         ha[2] * std::fabs(l.dot(ax[2]));
        const float rb = hb[0] * std::fabs(l.dot(bx[0])) + hb[1] * std::fabs(l.dot(bx[1])) +
                         hb[2] * std::fabs(l.dot(bx[2]));
        // The distance of the centres along the axis less both projected half sizes. Two cubes
        // with half size 0.5 and centres 1.2 apart along x give 1.2 - 0.5 - 0.5 = 0.2, a gap; at
        // 0.9 apart they give -0.1, an overlap.
        worst = std::max(worst, std::fabs(t.dot(l)) - ra - rb);
    };
    for (int i = 0; i < 3; ++i) axis(ax[i]);
    for (int i = 0; i < 3; ++i) axis(bx[i]);
    // One axis with a gap already proves the boxes apart, so the nine edge axes are tried only
    // when the six face axes all overlap.
    if (worst > 0.0f) return worst;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            btVector3 l = ax[i].cross(bx[j]);
            const float len = l.length();
            // Parallel edges have a cross product near zero that cannot be normalized. Skipping it
            // loses nothing, since the face axes cover that case.
            if (len < 1e-5f) continue;
            axis(l / len);
        }
    return worst;
}

float sphereBoxSeparation(const btVector3& c, float r, const btVector3& h, const btTransform& tb) {
    // A vector times a matrix is the transposed matrix times the vector in Bullet, which for a
    // rotation is its inverse. The sphere's centre therefore lands in the box's own axes.
    const btVector3 p = (c - tb.getOrigin()) * tb.getBasis();
    const btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                      std::clamp(p.z(), -h.z(), h.z()));
    const float outside = (p - q).length();
    if (outside > 0.0f) return outside - r;
    // The centre is inside or on the box, so the clamped point equals it and gives no distance.
    // The nearest face is used instead: half size 1, centre at x = 0.7 and radius 0.25 give -(0.3)
    // - 0.25 = -0.55.
    const float inside =
        std::min({h.x() - std::fabs(p.x()), h.y() - std::fabs(p.y()), h.z() - std::fabs(p.z())});
    return -inside - r;
}

struct DepthResult : btDiscreteCollisionDetectorInterface::Result {
    // Stays huge when the detector reports no point, which callers read as far apart.
    float depth = BT_LARGE_FLOAT;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar d) override {
        depth = std::min(depth, d);
    }
};

float convexSeparation(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                       const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    // Both casts need convex shapes. The near callback keeps height fields and planes away from
    // this path, so a new caller has to make the same check.
    btGjkPairDetector gjk(static_cast<const btConvexShape*>(a), static_cast<const btConvexShape*>(b),
                          &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    DepthResult r;
    gjk.getClosestPoints(in, r, nullptr);
    return r.depth;
}

struct BulletPhysics::Impl {
    World& world;
    BulletPhysics& owner;
    // Declaration order matters: the dynamics world uses the configuration, dispatcher, broadphase
    // and solver, and members are destroyed in reverse order, so it goes before the parts it
    // refers to.
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btVector3 gravity{0.0f, -9.81f, 0.0f};

    // Entries sit behind unique_ptr so their addresses survive a rehash, because lists, pairs and
    // Bullet user pointers hold them raw. The maps serve for lookup; passes over the entries use
    // the lists below, whose order does not depend on hashing.
    std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies;
    // Walk orders: the same sequence of changes always gives the same order.
    std::vector<ColliderEntry*> statics;
    std::vector<BodyEntry*> bodyList;
    bool anyDirty = false;
    // Set after a step, which moves bodies after their broadphase bounds were computed. The next
    // ray query refreshes the bounds, so a step without queries does not pay for it.
    bool aabbsStale = false;
    bool fresh = false;  // colliders or bodies joined since the last sync
    std::vector<Handle> freshColliders;
    std::vector<PairState> pairs;  // sorted by key
    // Filled when a collider or body leaves, is changed or is moved to another body; emptied by
    // flushExits. A hook may add to it while it is being delivered.
    std::vector<QueuedExit> exits;
    std::vector<std::string> pendingLog;
    std::vector<Touch> touches;
    std::vector<Touch> triggerTouches;  // found by the near callback in this step
    // True while hooks run. It stops flushExits from running inside itself when a hook destroys a
    // collider; the exits that causes wait for the outer pass.
    bool delivering = false;
    std::vector<std::unique_ptr<btCollisionShape>> retired;  // replaced shapes, freed after rebuilds
    std::vector<std::vector<float>> retiredHeights;
    std::vector<std::pair<int, BodyEntry*>> ordered;
    std::vector<BodyEntry*> orderedBodies;

    Impl(World& w, BulletPhysics& o) : world(w), owner(o) {
        // A box on a plane gets several contact points per step, not just its deepest corner, so
        // a body sliding over a plain terrain stays on top of it instead of rocking into it.
        config.setPlaneConvexMultipointIterations();
        dynamics.setGravity(gravity);
        // Bullet then refreshes bounds during a step just for active objects. Code that moves an
        // object Bullet regards as asleep, static colliders above all, has to call
        // updateSingleAabb itself.
        dynamics.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Bullet's near callback is a plain function pointer with no user data, so the way back to
        // this backend goes through the dispatcher it is handed.
        dispatcher.owner = this;
        dispatcher.setNearCallback(&Impl::nearCallback);
    }

    ~Impl() { clearAll(); }

    // ---- building ------------------------------------------------------------------------

    static Rigidbody* enabledBodyAbove(Impl& s, const Collider& c) {
        // Terrain stays static even below a rigidbody. For other colliders the climb starts at
        // their own object and stops at the nearest rigidbody that is registered, so a disabled
        // one is passed over in favour of one higher up.
        if (c.isTerrain()) return nullptr;
        for (const Transform* t = &c.transform(); t; t = t->parent())
            for (Component* comp : t->gameObject().components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp))
                    if (s.bodies.count(rb)) return rb;
        return nullptr;
    }

    // Builds the collider's shape from its current values.
    void buildShape(ColliderEntry& e) {
        Collider& c = *e.collider;
        // A body may still point at the old shape until it is rebuilt.
        if (e.shape) retired.push_back(std::move(e.shape));
        // Moving the vector keeps its buffer where it was, so an old height field that still reads
        // it stays valid until the flush frees both.
        if (!e.heights.empty()) retiredHeights.push_back(std::move(e.heights));
        e.key = keyOf(c);
        ShapeKey use = e.key;
        if (!finiteKey(use)) {
            // Joined with non-finite values: built from finite stand-ins instead.
            refuseShape(e);
            auto fix = [](Vector3 v, float bad) {
                return Vector3{std::isfinite(v.x) ? v.x : bad, std::isfinite(v.y) ? v.y : bad,
                               std::isfinite(v.z) ? v.z : bad};
            };
            use.center = fix(use.center, 0.0f);
            use.dims = fix(use.dims, kMinDimension);
            use.scale = fix(use.scale, 1.0f);
        }
        const Vector3 scale = absV(use.scale);
        const float maxScale = std::max({scale.x, scale.y, scale.z});
        // Sizes use the absolute scale, but the centre uses the signed one, so a mirrored object
        // mirrors its offset: centre x = 1 at scale x = -2 lands at -2.
        Vector3 center = Vector3::scale(use.center, use.scale);
        e.offset = btTransform(btQuaternion::getIdentity(), bt(center));
        e.heights.clear();
        switch (e.key.kind) {
            case ColliderShape::Box: {
                Vector3 h = Vector3::scale(absV(use.dims), scale) * 0.5f;
                h = {std::max(h.x, kMinDimension), std::max(h.y, kMinDimension),
                     std::max(h.z, kMinDimension)};
                // Kept outside Bullet's shape because the exact ray and overlap tests use the
                // plain half extents, without a collision margin.
                e.half = bt(h);
                auto box = std::make_unique<btBoxShape>(e.half);
                // A thin box gets a margin to match its size: with a smallest half extent of 0.1
                // the margin is 0.01, while from 0.4 upwards it is the usual 0.04.
                box->setMargin(std::min(0.04f, 0.1f * std::min({h.x, h.y, h.z})));
                e.shape = std::move(box);
                break;
            }
            case ColliderShape::Sphere: {
                // A sphere cannot be stretched, so the largest of the three scales counts: radius
                // 0.5 at scale (1, 3, 2) becomes 1.5.
                e.radius = std::max(std::fabs(use.dims.x) * maxScale, kMinDimension);
                e.shape = std::make_unique<btSphereShape>(e.radius);
                break;
            }
            case ColliderShape::Capsule: {
                const int axis = std::clamp(use.direction, 0, 2);
                // The radius follows the larger scale of the two axes across the capsule, while
                // the height follows the scale along it.
                float across = 0.0f;
                for (int i = 0; i < 3; ++i)
                    if (i != axis) across = std::max(across, scale[i]);
                const float r = std::max(std::fabs(use.dims.x) * across, kMinDimension);
                const float len = std::fabs(use.dims.y) * scale[axis];
                // The collider's height includes both round ends, whereas Bullet wants the length
                // of the straight part. Height 2 with radius 0.5 leaves 1; height 0.8 with the
                // same radius leaves -0.2, and the shape becomes a plain sphere.
                const float cyl = len - 2.0f * r;
                if (cyl <= kMinDimension) {
                    // The radius has to be stored here as well, because later tests go by Bullet's
                    // shape type and treat this capsule as a sphere.
                    e.radius = r;
                    e.shape = std::make_unique<btSphereShape>(r);
                } else if (axis == 0) {
                    e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
                } else if (axis == 1) {
                    e.shape = std::make_unique<btCapsuleShape>(r, cyl);
                } else {
                    e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
                }
                break;
            }
            case ColliderShape::Terrain: {
                auto& t = static_cast<platform::TerrainCollider&>(c);
                const int res = t.resolution;
                // A usable field needs at least two samples a side, since the spacing divides by
                // resolution - 1, and exactly resolution squared samples, because Bullet reads
                // that many without knowing the vector's size.
                const bool field = !t.heights.empty() && res >= 2 &&
                                   t.heights.size() == static_cast<size_t>(res) * static_cast<size_t>(res) &&
                                   t.size.x > 0 && t.size.z > 0;
                if (!field) {
                    // No heights at all is the ordinary flat case and stays quiet; the message is
                    // for samples that are present but cannot be used.
                    if (!t.heights.empty())
                        platform::log(c.gameObject().path() +
                                      ": TerrainCollider: the height field does not match its resolution; "
                                      "using a plane");
                    e.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
                    break;
                }
                // Bullet keeps a pointer to the samples, so the entry holds its own copy and the
                // component may change or free its vector.
                e.heights = t.heights;
                float lo = e.heights[0], hi = e.heights[0];
                for (float& h : e.heights) {
                    // A non-finite sample is flattened to 0 before it can reach the minimum and
                    // maximum, from which the bounds of the field are made.
                    if (!std::isfinite(h)) h = 0.0f;
                    lo = std::min(lo, h);
                    hi = std::max(hi, h);
                }
                // A level field would have bounds with no height, so the range is widened to at
                // least 0.001.
                if (hi - lo < 1e-3f) hi = lo + 1e-3f;
                auto hf =
                    std::make_unique<btHeightfieldTerrainShape>(res, res, e.heights.data(), lo, hi, 1, false);
                // Spacing between samples, not the size of the field: 100 units at resolution 101
                // gives 1 unit a cell.
                const float sx = std::max(t.size.x * scale.x, kMinDimension) / static_cast<float>(res - 1);
                const float sz = std::max(t.size.z * scale.z, kMinDimension) / static_cast<float>(res - 1);
                const float sy = std::max(scale.y, kMinDimension);
                hf->setLocalScaling(btVector3(sx, sy, sz));
                // Bullet centres the field on its bounds; ours starts at the object.
                center = center +
                         Vector3{t.size.x * scale.x * 0.5f, (lo + hi) * 0.5f * sy, t.size.z * scale.z * 0.5f};
                // With heights from 0 to 10, a size of 100 by 100, scale 1 and no centre offset,
                // this is (50, 5, 50): the corner of the field then sits at the object and height
                // 0 at its level.
                e.offset = btTransform(btQuaternion::getIdentity(), bt(center));
                e.shape = std::move(hf);
                break;
            }
        }
    }

    // The object's world pose; a non-finite one is refused and the object goes back to `pos`/`rot`
    // (its last pose, or the origin for one never seen).
    btTransform objectPose(const Transform& t, Vector3& pos, Quaternion& rot) {
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (finite(p) && finite(q)) {
            pos = p;
            rot = q;
        } else {
            refuse(t.gameObject());
            // Written back to the transform, so later reads by game code and by the next sync find
            // the finite pose instead of meeting the same bad values again.
            const_cast<Transform&>(t).setPosition(pos);
            const_cast<Transform&>(t).setRotation(rot);
        }
        return btTransform(bt(rot), bt(pos));
    }

    // The collider's pose relative to the body's object, through the local chain (exact, so an
    // unchanged hierarchy gives the same bits every step).
    btTransform relativeToBody(const ColliderEntry& e, const BodyEntry& b) const {
        const Transform* bodyT = &b.rb->transform();
        Vector3 p = Vector3::zero();
        Quaternion q = Quaternion::identity();
        // Climbs from the collider to the body and leaves the body's own local pose out. For a
        // collider on the body's object the loop does nothing, and the result is just the shape's
        // offset.
        for (const Transform* t = &e.collider->transform(); t && t != bodyT; t = t->parent()) {
            p = t->localPosition() + t->localRotation() * Vector3::scale(t->localScale(), p);
            q = t->localRotation() * q;
        }
        // A Bullet transform has no scale, so the body's own world scale is worked into the
        // position: a child at local (1, 0, 0) under a body of scale 2 sits 2 units away.
        p = Vector3::scale(bodyT->lossyScale(), p);
        return btTransform(bt(q), bt(p)) * e.offset;
    }

    void addStaticObject(ColliderEntry& e) {
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape.get());
        e.object->setUserIndex(kKindCollider);
        e.object->setUserPointer(&e);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        // The flag keeps the solver from pushing anything out of a trigger, while overlaps are
        // still found.
        if (e.trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        e.object->setCollisionFlags(flags);
        e.object->setFriction(0.6f);
        // objectPose also records the pose in the entry, which syncStaticPose later compares with
        // the transform to detect a move.
        e.object->setWorldTransform(objectPose(e.collider->transform(), e.pos, e.rot) * e.offset);
        dynamics.addCollisionObject(e.object.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // In this state Bullet skips the object when it refreshes bounds, which keeps large static
        // scenes cheap. Moves are handled in syncStaticPose.
        e.object->setActivationState(ISLAND_SLEEPING);
        // A collider may appear against a sleeping body, which would otherwise not react to it.
        wakeAround(*e.object);
        // The index makes removal from the list a constant-time step, so it has to be kept right
        // whenever the list is rearranged.
        e.slot = statics.size();
        statics.push_back(&e);
    }

    void addBodyTrigger(ColliderEntry& e) {
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape.get());
        e.object->setUserIndex(kKindCollider);
        e.object->setUserPointer(&e);
        // Marked kinematic because it is carried along by its body rather than simulated. Until
        // the body is rebuilt it sits at the identity pose, so attach must mark the body dirty
        // after this.
        e.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        e.object->setActivationState(DISABLE_DEACTIVATION);
        // Placed when its body is built.
        dynamics.addCollisionObject(e.object.get(), btBroadphaseProxy::SensorTrigger,
                                    btBroadphaseProxy::AllFilter);
    }

    void removeObject(ColliderEntry& e) {
        // Solid members of a body have no object of their own; their shape leaves when the body is
        // rebuilt.
        if (!e.object) return;
        // Must come before the removal: it needs the broadphase handle to find the bodies that may
        // have rested on the object.
        wakeAround(*e.object);
        dynamics.removeCollisionObject(e.object.get());
        e.object.reset();
        // Body members have no slot in the static list, so `body` must still be set when this runs
        // for them. The identity check guards against a slot that belongs to another entry.
        if (!e.body && e.slot < statics.size() && statics[e.slot] == &e) {
            // Swap with the last: removing many (a scene going) stays linear.
            statics[e.slot] = statics.back();
            statics[e.slot]->slot = e.slot;
            statics.pop_back();
        }
    }

    template <class T>
    static void eraseOne(std::vector<T*>& v, T* x) {
        // Keeps the order of what remains, which matters for the body list, and does nothing when
        // the item is absent. That allows detach to try both member lists without asking which one
        // applies.
        auto it = std::find(v.begin(), v.end(), x);
        if (it != v.end()) v.erase(it);
    }

    // Wakes simulated bodies whose bounds meet the object's (a static collider moved or went).
    void wakeAround(btCollisionObject& o) {
        if (!o.getBroadphaseHandle()) return;
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* p) override {
                auto* co = static_cast<btCollisionObject*>(p->m_clientObject);
                if (co->getUserIndex() == kKindBody && !co->isStaticOrKinematicObject()) co->activate(true);
                return true;
            }
        } waker;
        btVector3 mn, mx;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
        // Written as a negated "less than" so that NaN bounds also take this branch. Bullet gives
        // planes bounds far beyond 1e12, whose square is the limit here.
        if (!(mn.length2() < 1e24f && mx.length2() < 1e24f)) {
            // Planes have no bounds worth walking: every simulated body may rest on one.
            for (BodyEntry* b : bodyList)
                if (b->inWorld && !b->kinematic) b->body->activate(true);
            return;
        }
        broadphase.aabbTest(mn, mx, waker);
    }

    // Puts a collider in the body it belongs to (or makes it static).
    void attach(ColliderEntry& e) {
        Rigidbody* rb = enabledBodyAbove(*this, *e.collider);
        e.above.clear();
        // The recorded chain lets unchanged() notice a new parent at any level by comparing
        // pointers, without searching for the body again for each collider.
        for (const Transform* t = e.collider->transform().parent(); t; t = t->parent()) e.above.push_back(t);
        if (rb) {
            BodyEntry& b = *bodies.at(rb);
            e.body = &b;
            if (e.trigger()) {
                b.triggers.push_back(&e);
                addBodyTrigger(e);
            } else {
                b.solids.push_back(&e);
            }
            // Solids get no Bullet object here. They become part of the body at the next flush,
            // whereas a static collider joins the world at once.
            markDirty(b);
        } else {
            e.body = nullptr;
            addStaticObject(e);
        }
    }

    void detach(ColliderEntry& e) {
        if (e.body) {
            BodyEntry& b = *e.body;
            // Runs before `body` is cleared, since removeObject reads it to tell a body member
            // from a static collider.
            removeObject(e);
            eraseOne(b.solids, &e);
            eraseOne(b.triggers, &e);
            markDirty(b);
            e.body = nullptr;
        } else {
            removeObject(e);
        }
    }

    // Between this call and the flush, the Bullet body may point at a shape that was replaced or
    // freed. Code that makes Bullet read the body's shape has to flush first.
    void markDirty(BodyEntry& b) {
        b.dirty = true;
        anyDirty = true;
    }

    void buildBody(BodyEntry& b) {
        b.dirty = false;
        Rigidbody& rb = *b.rb;
        const bool wasIn = b.inWorld;
        btVector3 lin(0, 0, 0), ang(0, 0, 0);
        if (wasIn) {
            // A rebuild is not meant to stop the body, so its speed is saved here and put back at
            // the end.
            lin = b.body->getLinearVelocity();
            ang = b.body->getAngularVelocity();
            // Leaving and rejoining the world also drops the body's broadphase pairs, so the
            // filter judges them again with the new kinematic flag and the new list of solids.
            dynamics.removeRigidBody(b.body.get());
            b.inWorld = false;
        }
        // Creation order makes the result independent of the order in which colliders were
        // attached. It also fixes the child index of each solid, which colliderOf relies on.
        std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->id < y->id; });
        std::sort(b.triggers.begin(), b.triggers.end(), [](auto* x, auto* y) { return x->id < y->id; });
        for (auto* list : {&b.solids, &b.triggers})
            for (ColliderEntry* e : *list) {
                const btTransform rel = relativeToBody(*e, b);
                if (finiteTransform(rel))
                    e->local = rel;
                else
                    refuse(e->collider->gameObject());  // keeps its last place in the body
            }

        btCollisionShape* shape = nullptr;
        b.usesCompound = false;
        b.compound.reset();
        if (b.solids.empty()) {
            // Bullet needs some shape for a body. This tiny sphere supplies one with a usable
            // inertia, while the pair filter and the ray tests leave it out.
            if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.01f);
            shape = b.placeholder.get();
        } else if (b.solids.size() == 1 && b.solids[0]->local == btTransform::getIdentity()) {
            // A single shape is used directly only when it sits exactly on the body. An offset
            // centre or a child object needs a compound to carry the offset, because the body's
            // pose must equal the object's pose.
            shape = b.solids[0]->shape.get();
        } else {
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
            // Children are added in the order of `solids`, so child index and list index agree.
            // The compound is not recentred, which leaves the object's origin as the centre of
            // mass.
            for (ColliderEntry* e : b.solids) b.compound->addChildShape(e->local, e->shape.get());
            shape = b.compound.get();
            b.usesCompound = true;
        }

        // The raw values are stored, before any limits, because the next sync compares them with
        // the component. Storing the limited mass would make a mass of 0 look changed at every
        // sync.
        b.mass = rb.mass;
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.kinematic = rb.isKinematic;
        b.gravity = rb.useGravity;
        b.constraints = rb.constraints;
        if (!std::isfinite(rb.mass) || !std::isfinite(rb.drag) || !std::isfinite(rb.angularDrag))
            platform::log(rb.gameObject().path() +
                          ": physics: refused a non-finite mass or drag; it counts as mass 1, drag 0");
        // Bullet treats mass 0 as immovable, which suits a kinematic body. A simulated one is held
        // at 0.0001 or more, so zero and negative masses do not turn it into a static object.
        const float mass = b.kinematic ? 0.0f : std::max(std::isfinite(rb.mass) ? rb.mass : 1.0f, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);

        const btTransform pose = objectPose(rb.transform(), b.pos, b.rot);
        if (!b.body) {
            // No motion state is passed: poses are written straight to the body before the step
            // and read from it afterwards.
            btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
            ci.m_startWorldTransform = pose;
            ci.m_friction = 0.6f;
            ci.m_restitution = 0.0f;
            b.body = std::make_unique<btRigidBody>(ci);
            b.body->setUserIndex(kKindBody);
            b.body->setUserPointer(&b);
            lin = bt(rb.velocity());
            ang = bt(rb.angularVelocity());
            // The velocities assigned before the body existed are taken over just above, so their
            // flags are cleared. Forces and impulses stay pending and are applied later by
            // syncFromComponents.
            rb.pending().velocity = rb.pending().angularVelocity = false;
        } else {
            b.body->setCollisionShape(shape);
            b.body->setMassProps(mass, inertia);
            b.body->setWorldTransform(pose);
            // A kinematic body keeps the pose of the last step there: its speed comes from the change.
            if (!b.kinematic) b.body->setInterpolationWorldTransform(pose);
        }
        // Setting mass 0 makes Bullet flag the body as static, so both flags are cleared and the
        // kinematic one is set again where wanted.
        int flags = b.body->getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        b.body->setDamping(dampingOf(rb.drag), dampingOf(rb.angularDrag));
        applyConstraints(b);
        b.body->updateInertiaTensor();

        // Joining the world gives a body the world's gravity unless this flag is set, so it has to
        // be decided before addRigidBody.
        int rbFlags = b.body->getFlags();
        if (b.gravity && !b.kinematic)
            rbFlags &= ~BT_DISABLE_WORLD_GRAVITY;
        else
            rbFlags |= BT_DISABLE_WORLD_GRAVITY;
        b.body->setFlags(rbFlags);
        dynamics.addRigidBody(b.body.get());
        b.inWorld = true;
        b.body->setGravity(b.gravity && !b.kinematic ? gravity : btVector3(0, 0, 0));
        if (b.kinematic) {
            b.body->setActivationState(DISABLE_DEACTIVATION);
            // The speed of a kinematic body is worked out by Bullet from its change of pose, so
            // nothing from its time as a simulated body may remain.
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            // The forced form is needed when a body was kinematic before: Bullet's ordinary setter
            // does not leave the state that disables deactivation, and the body would then never
            // sleep.
            b.body->forceActivationState(ACTIVE_TAG);
            b.body->activate(true);
            // Multiplying by the factors removes speed along axes that are frozen now, even if the
            // body was moving along them before the rebuild.
            b.body->setLinearVelocity(lin * b.body->getLinearFactor());
            b.body->setAngularVelocity(ang * b.body->getAngularFactor());
        }
        placeTriggers(b);
    }

    static float dampingOf(float drag) {
        if (!std::isfinite(drag) || drag <= 0.0f) return 0.0f;
        // Bullet multiplies speed by (1 - damping) to the power dt, so this makes it decay as
        // exp(-drag * dt). Drag 1 gives a damping of about 0.632, which leaves about 36.8 % of the
        // speed after one second.
        return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
    }

    void applyConstraints(BodyEntry& b) {
        const RigidbodyConstraints c = b.constraints;
        using RC = RigidbodyConstraints;
        // A factor of 0 removes motion on that axis: freezing position Y alone gives (1, 0, 1).
        btVector3 lin(platform::hasFlag(c, RC::FreezePositionX) ? 0 : 1,
                      platform::hasFlag(c, RC::FreezePositionY) ? 0 : 1,
                      platform::hasFlag(c, RC::FreezePositionZ) ? 0 : 1);
        btVector3 ang(platform::hasFlag(c, RC::FreezeRotationX) ? 0 : 1,
                      platform::hasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                      platform::hasFlag(c, RC::FreezeRotationZ) ? 0 : 1);
        b.body->setLinearFactor(lin);
        b.body->setAngularFactor(ang);
    }

    // Triggers are separate Bullet objects that do not follow the body by themselves, so this must
    // run whenever the body's pose, or a trigger's place in it, changes.
    void placeTriggers(BodyEntry& b) {
        if (b.triggers.empty()) return;
        const btTransform& w = b.body->getWorldTransform();
        for (ColliderEntry* e : b.triggers) {
            if (!e->object) continue;
            e->object->setWorldTransform(w * e->local);
            e->object->setInterpolationWorldTransform(w * e->local);
            dynamics.updateSingleAabb(e->object.get());
        }
    }

    void flushDirty() {
        if (anyDirty) {
            anyDirty = false;
            std::vector<BodyEntry*> dirty;
            for (BodyEntry* b : bodyList)
                if (b->dirty) dirty.push_back(b);
            // Bodies rejoin the Bullet world in creation order, whatever order they were changed
            // in, so equal scenes give an equal order inside the world.
            std::sort(dirty.begin(), dirty.end(), [](auto* x, auto* y) { return x->id < y->id; });
            for (BodyEntry* b : dirty) buildBody(*b);
        }
        // Freed only now, after the rebuilt bodies have let go of the old shapes and static
        // objects have been made anew.
        retired.clear();
        retiredHeights.clear();
    }

    // ---- registration ----------------------------------------------------------------------

    void enableCollider(Collider& c) {
        // Enabling the same collider twice has no effect. A second entry would add a second object
        // to the world.
        if (colliders.count(&c)) return;
        auto e = std::make_unique<ColliderEntry>();
        e->collider = &c;
        e->handle = c.handle();
        e->id = c.creationId();
        ColliderEntry& ref = *e;
        colliders.emplace(&c, std::move(e));
        fresh = true;
        // Code often sets size or position right after adding a component, so the handle is kept
        // and the collider is read again before the next ray query.
        freshColliders.push_back(c.handle());
        buildShape(ref);
        attach(ref);
    }

    void disableCollider(Collider& c) {
        auto it = colliders.find(&c);
        if (it == colliders.end()) return;
        ColliderEntry& e = *it->second;
        // The order is fixed: the exits need the body pointer that detach clears, and detach needs
        // the entry that the erase frees.
        endPairsOf(e);
        detach(e);
        colliders.erase(it);
    }

    // Ends every pair of the collider: their exits wait in the queue.
    void endPairsOf(ColliderEntry& e) {
        auto gone = [&](const PairState& p) { return p.a == &e || p.b == &e; };
        for (const PairState& p : pairs) {
            // Solid pairs just disappear, as there is no hook for the end of a contact. Trigger
            // pairs leave an exit behind.
            if (!gone(p) || !p.trigger) continue;
            QueuedExit q;
            q.a = p.a->handle;
            q.b = p.b->handle;
            q.aObject = p.a->collider->gameObject().handle();
            q.bObject = p.b->collider->gameObject().handle();
            if (p.a->body) q.aBody = p.a->body->rb->gameObject().handle();
            if (p.b->body) q.bBody = p.b->body->rb->gameObject().handle();
            exits.push_back(q);
        }
        // remove_if keeps the order of the remaining pairs, so the list stays sorted as stepPairs
        // requires.
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(), gone), pairs.end());
    }

    void enableBody(Rigidbody& rb) {
        if (bodies.count(&rb)) return;
        auto b = std::make_unique<BodyEntry>();
        b->rb = &rb;
        b->handle = rb.handle();
        b->id = rb.creationId();
        BodyEntry& ref = *b;
        bodies.emplace(&rb, std::move(b));
        bodyList.push_back(&ref);
        fresh = true;
        // The Bullet body is not made here but at the next flush, which then sees the values set
        // meanwhile.
        markDirty(ref);
        // Colliders below may have been static or part of a body higher up. The new body is
        // already in the map, so the search for the nearest body finds it.
        reattachBelow(rb.gameObject());
    }

    void disableBody(Rigidbody& rb) {
        auto it = bodies.find(&rb);
        if (it == bodies.end()) return;
        BodyEntry& b = *it->second;
        if (b.inWorld) dynamics.removeRigidBody(b.body.get());
        b.inWorld = false;
        // Copied, because attaching the members elsewhere happens after the body and its lists are
        // taken out of use.
        std::vector<ColliderEntry*> members = b.solids;
        members.insert(members.end(), b.triggers.begin(), b.triggers.end());
        for (ColliderEntry* e : members) {
            endPairsOf(*e);  // the body's object heard their entries: it hears their ends
            removeObject(*e);
            e->body = nullptr;
        }
        eraseOne(bodyList, &b);
        // The entry leaves the map before the members are attached again, so the search cannot
        // find this body and goes on to a higher one or to none. `owned` keeps it alive until the
        // function ends.
        auto owned = std::move(it->second);
        bodies.erase(it);
        std::sort(members.begin(), members.end(), [](auto* x, auto* y) { return x->id < y->id; });
        for (ColliderEntry* e : members) attach(*e);
    }

    // Every collider at or below `root` whose body changed moves to its new body.
    void reattachBelow(GameObject& root) {
        std::vector<ColliderEntry*> moved;
        std::vector<Transform*> stack{&root.transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            for (Component* comp : t->gameObject().components())
                if (auto* c = dynamic_cast<Collider*>(comp)) {
                    auto it = colliders.find(c);
                    if (it == colliders.end()) continue;
                    // Colliders under a nested body keep that body and are passed over here, since
                    // their nearest body is the same before and after.
                    Rigidbody* now = enabledBodyAbove(*this, *c);
                    Rigidbody* was = it->second->body ? it->second->body->rb : nullptr;
                    if (now != was) moved.push_back(it->second.get());
                }
            for (Transform* ch : t->children()) stack.push_back(ch);
        }
        // The walk follows the hierarchy, so the moves are put into creation order to make lists
        // and bodies come out the same for the same scene.
        std::sort(moved.begin(), moved.end(), [](auto* x, auto* y) { return x->id < y->id; });
        for (ColliderEntry* e : moved) {
            endPairsOf(*e);
            detach(*e);
            attach(*e);
        }
    }

    void clearAll() {
        pairs.clear();
        exits.clear();
        // Objects must leave the Bullet world before the maps below free them. Pairs are dropped
        // without exits, so no hook runs from here.
        for (ColliderEntry* e : statics)
            if (e->object) dynamics.removeCollisionObject(e->object.get());
        for (BodyEntry* b : bodyList) {
            for (ColliderEntry* e : b->triggers)
                if (e->object) dynamics.removeCollisionObject(e->object.get());
            if (b->inWorld) dynamics.removeRigidBody(b->body.get());
        }
        colliders.clear();
        bodies.clear();
        statics.clear();
        bodyList.clear();
        anyDirty = false;
    }

    // ---- poses -------------------------------------------------------------------------------

    void refuse(GameObject& o) {
        platform::log(o.path() + ": physics: refused a non-finite pose; the object keeps its last pose");
    }

    void refuseShape(ColliderEntry& e) {
        // The message comes once until the collider has finite values again, since the check that
        // leads here is repeated at each sync.
        if (e.refusedShape) return;
        e.refusedShape = true;
        platform::log(e.collider->gameObject().path() +
                      ": physics: refused a non-finite shape value (size, radius, height, center or "
                      "scale); the collider keeps its last shape");
    }

    // A static collider moved by game code.
    void syncStaticPose(ColliderEntry& e) {
        const Transform& t = e.collider->transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (p == e.pos && q == e.rot) return;
        if (!finite(p) || !finite(q)) {
            refuse(e.collider->gameObject());
            const_cast<Transform&>(t).setPosition(e.pos);
            const_cast<Transform&>(t).setRotation(e.rot);
            // Read back instead of reusing the stored values: a world pose set through parents may
            // come back rounded, and would then look like another move at the next sync.
            e.pos = t.position();
            e.rot = t.rotation();
            return;
        }
        // Called before and after the move: first for bodies that rested on the old place, then
        // for those at the new one.
        wakeAround(*e.object);
        e.pos = p;
        e.rot = q;
        e.object->setWorldTransform(btTransform(bt(q), bt(p)) * e.offset);
        dynamics.updateSingleAabb(e.object.get());
        wakeAround(*e.object);
    }

    // Reads what game code changed: shapes, hierarchy, body settings and poses.
    // Whether the collider kept its values and its place in the hierarchy; otherwise it goes on
    // one of the lists, for applyChanges.
    bool unchanged(ColliderEntry* e, std::vector<ColliderEntry*>& rebuild,
                   std::vector<ColliderEntry*>& reattach) {
        const Transform& t = e->collider->transform();
        bool moved = false;
        size_t depth = 0;
        // Compares the present parents with the recorded chain. For a chain of A, B, finding A, C
        // stops at depth 1; finding just A ends with depth 1 against a recorded size of 2. Both
        // cases lead to a new attach.
        for (const Transform* p = t.parent(); p && !moved; p = p->parent(), ++depth)
            moved = depth >= e->above.size() || e->above[depth] != p;
        if (moved || depth != e->above.size()) {
            reattach.push_back(e);
            return false;
        }
        const ShapeKey now = keyOf(*e->collider);
        if (!(now == e->key)) {
            if (!finiteKey(now)) {
                refuseShape(*e);  // keeps the shape it has
                // Counts as unchanged, so the old shape stays in use and the caller still follows
                // the object's pose.
                return true;
            }
            e->refusedShape = false;
            rebuild.push_back(e);
            return false;
        }
        e->refusedShape = false;
        return true;
    }

    void applyChanges(const std::vector<ColliderEntry*>& rebuild,
                      const std::vector<ColliderEntry*>& reattach) {
        for (ColliderEntry* e : reattach) {
            const ShapeKey now = keyOf(*e->collider);
            // A collider can change parent and shape at once. It goes only on the reattach list,
            // so the shape is dealt with here too, and refused values again leave the old one in
            // place.
            const bool reshape = !(now == e->key) && finiteKey(now);
            Rigidbody* was = e->body ? e->body->rb : nullptr;
            // A collider that changes body leaves its overlaps there and enters them anew.
            if ((reshape && e->trigger() != e->collider->isTrigger) ||
                enabledBodyAbove(*this, *e->collider) != was)
                endPairsOf(*e);
            // If body and trigger flag are the same as before, the pairs are kept. Being moved
            // within one body then causes no exit followed by a new enter.
            detach(*e);
            if (reshape) buildShape(*e);
            attach(*e);
        }
        for (ColliderEntry* e : rebuild) {
            // A changed trigger flag turns one kind of pair into the other, so the old pairs are
            // closed first while the entry still shows the old flag.
            if (e->trigger() != e->collider->isTrigger) endPairsOf(*e);
            detach(*e);
            buildShape(*e);
            attach(*e);
        }
    }

    // Before a query: only what joined since the last sync (usually set up right after it joined).
    void syncFresh() {
        fresh = false;
        std::vector<ColliderEntry*> rebuild, reattach;
        for (Handle h : freshColliders)
            if (ColliderEntry* e = live(h))
                if (unchanged(e, rebuild, reattach) && !e->body) syncStaticPose(*e);
        freshColliders.clear();
        applyChanges(rebuild, reattach);
        flushDirty();  // bodies that joined are built from their current values and pose
    }

    // Reads what game code changed: shapes, hierarchy, body settings and poses.
    void syncFromComponents() {
        fresh = false;
        freshColliders.clear();
        // Colliders whose values or place in the hierarchy changed.
        std::vector<ColliderEntry*> rebuild, reattach;
        // Checking only fills the two lists. Attaching and detaching change the lists walked
        // below, so the changes wait until both loops are done.
        auto check = [&](ColliderEntry* e) { return unchanged(e, rebuild, reattach); };
        // Static colliders: one pass over each (values, place, pose); those rebuilt below are placed
        // as they are rebuilt.
        for (ColliderEntry* e : statics)
            if (check(e)) syncStaticPose(*e);
        for (BodyEntry* b : bodyList) {
            for (ColliderEntry* e : b->solids) check(e);
            for (ColliderEntry* e : b->triggers) check(e);
        }
        applyChanges(rebuild, reattach);
        for (BodyEntry* b : bodyList) {
            Rigidbody& rb = *b->rb;
            // A NaN stays the same setting (it was refused once when built), not a change each step.
            auto changed = [](float now, float built) {
                // NaN is unequal to itself, so without the second part a body with a NaN mass
                // would be rebuilt at each sync, with a message each time.
                return now != built && !(std::isnan(now) && std::isnan(built));
            };
            if (changed(rb.mass, b->mass) || rb.isKinematic != b->kinematic || rb.useGravity != b->gravity ||
                rb.constraints != b->constraints || changed(rb.drag, b->drag) ||
                changed(rb.angularDrag, b->angularDrag))
                markDirty(*b);
            else {
                // Colliders on child objects moved by game code inside the body (animated parts):
                // the compound follows in place; a body of one shape is rebuilt as a compound.
                bool moved = false;
                // A dirty body needs none of this, because its rebuild computes the place of all
                // members afresh.
                for (size_t k = 0; k < b->solids.size() && !b->dirty; ++k) {
                    ColliderEntry* e = b->solids[k];
                    if (&e->collider->gameObject() == &rb.gameObject()) continue;
                    const btTransform now = relativeToBody(*e, *b);
                    if (!finiteTransform(now) || now == e->local) continue;
                    e->local = now;
                    if (!b->usesCompound) {
                        markDirty(*b);
                    } else {
                        // The last argument puts off the recalculation of the compound's bounds,
                        // which is done once below after all the children. Mass and inertia stay
                        // as they were at the last build.
                        b->compound->updateChildTransform(static_cast<int>(k), now, false);
                        moved = true;
                    }
                }
                if (moved && !b->dirty) {
                    b->compound->recalculateLocalAabb();
                    dynamics.updateSingleAabb(b->body.get());
                    b->body->activate(true);
                }
                for (ColliderEntry* e : b->triggers)
                    if (&e->collider->gameObject() != &rb.gameObject()) {
                        const btTransform now = relativeToBody(*e, *b);
                        if (finiteTransform(now) && !(now == e->local)) {
                            e->local = now;
                            placeTriggers(*b);
                        }
                    }
            }
        }
        // From here on the Bullet body of each listed body exists, including those that joined
        // since the last sync, so the loop below can use it without a check.
        flushDirty();

        // Bodies: teleports, kinematic targets, velocities and forces.
        for (BodyEntry* b : bodyList) {
            Rigidbody& rb = *b->rb;
            Transform& t = rb.transform();
            const Vector3 p = t.position();
            const Quaternion q = t.rotation();
            btRigidBody& body = *b->body;
            // The stored pose is the one last written or read, so a difference means that
            // something other than this body's own simulation moved the object.
            if (!(p == b->pos && q == b->rot)) {
                if (!finite(p) || !finite(q)) {
                    refuse(rb.gameObject());
                    t.setPosition(b->pos);
                    t.setRotation(b->rot);
                    b->pos = t.position();
                    b->rot = t.rotation();
                } else {
                    b->pos = p;
                    b->rot = q;
                    const btTransform pose(bt(q), bt(p));
                    body.setWorldTransform(pose);
                    if (!b->kinematic) {
                        // For a simulated body the move is a teleport, so the earlier pose is
                        // replaced too. A kinematic body keeps its earlier pose, from which Bullet
                        // gets its speed.
                        body.setInterpolationWorldTransform(pose);
                        body.activate(true);
                    }
                    placeTriggers(*b);
                    dynamics.updateSingleAabb(&body);
                }
            }
            auto& pend = rb.pending();
            if (pend.any()) {
                // A kinematic body ignores velocities and forces. They are still cleared below, so
                // they do not pile up and strike when it becomes simulated.
                if (!b->kinematic) {
                    const btVector3 lf = body.getLinearFactor();
                    if (pend.velocity) body.setLinearVelocity(bt(rb.velocity()) * lf);
                    if (pend.angularVelocity)
                        body.setAngularVelocity(bt(rb.angularVelocity()) * body.getAngularFactor());
                    const float invMass = body.getInvMass();
                    // An assigned velocity is set first and the changes are added to it. An
                    // impulse of 10 on a mass of 2 adds 5 to the speed, whereas a velocity change
                    // ignores the mass.
                    btVector3 dv = bt(pend.velocityChange) + bt(pend.impulse) * invMass;
                    if (!dv.fuzzyZero()) body.setLinearVelocity(body.getLinearVelocity() + dv * lf);
                    // Acceleration is turned into a force by dividing by the inverse mass: 3 on a
                    // mass of 2 becomes a force of 6. Bullet applies the linear factor to forces
                    // itself, so it is not multiplied in here.
                    const btVector3 force =
                        bt(pend.force) + bt(pend.acceleration) * (invMass > 0 ? 1.0f / invMass : 0.0f);
                    if (!force.fuzzyZero()) body.applyCentralForce(force);
                    body.activate(true);
                }
                pend = {};
            }
        }
    }

    // Bodies in hierarchy order (parents before their children), so a body inside another one's
    // hierarchy is written after the one that carries it and lands where it was simulated.
    const std::vector<BodyEntry*>& writeOrder() {
        bool nested = false;
        for (BodyEntry* b : bodyList) nested = nested || b->rb->transform().parent();
        // Without a body under a parent the plain list will do, and the sorting below is saved.
        if (!nested) return bodyList;
        ordered.clear();
        for (BodyEntry* b : bodyList) {
            int depth = 0;
            for (const Transform* t = b->rb->transform().parent(); t; t = t->parent()) ++depth;
            ordered.emplace_back(depth, b);
        }
        // A stable sort keeps the order of the body list among bodies of equal depth, so the order
        // stays repeatable.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        orderedBodies.clear();
        for (auto& [d, b] : ordered) orderedBodies.push_back(b);
        return orderedBodies;
    }

    void writeBack() {
        for (BodyEntry* b : writeOrder()) {
            if (b->kinematic) {
                // The speed of the pose change over the step.
                b->rb->setSimulatedState(vec(b->body->getLinearVelocity()),
                                         vec(b->body->getAngularVelocity()), false);
                continue;
            }
            btRigidBody& body = *b->body;
            const bool sleeping = !body.isActive();
            // A sleeping body has not moved, so its transform is left alone; just its velocities
            // and the sleeping state are passed on.
            if (!sleeping) {
                const btTransform& w = body.getWorldTransform();
                const Vector3 p = vec(w.getOrigin());
                const Quaternion q = quat(w.getRotation());
                if (!finite(p) || !finite(q)) {
                    refuse(b->rb->gameObject());
                    const btTransform back(bt(b->rot), bt(b->pos));
                    body.setWorldTransform(back);
                    body.setInterpolationWorldTransform(back);
                    // The speed is cleared with the pose, since a non-finite velocity would spoil
                    // the restored pose in the next step.
                    body.setLinearVelocity(btVector3(0, 0, 0));
                    body.setAngularVelocity(btVector3(0, 0, 0));
                } else {
                    Transform& t = b->rb->transform();
                    t.setPosition(p);
                    t.setRotation(q);
                }
            }
            b->rb->setSimulatedState(vec(body.getLinearVelocity()), vec(body.getAngularVelocity()), sleeping);
        }
        // Poses as the transforms hold them now.
        for (BodyEntry* b : bodyList) {
            // A kinematic body keeps its stored pose even if a simulated parent has just carried
            // it. The next sync then sees a difference and moves its Bullet body along.
            if (b->kinematic || !b->body->isActive()) continue;
            const Transform& t = b->rb->transform();
            // Done in a second pass, because writing a parent moves its children. The values read
            // back are the ones the next sync will compare, so rounding is not taken for a
            // teleport.
            b->pos = t.position();
            b->rot = t.rotation();
            placeTriggers(*b);
        }
    }

    // ---- pairs and events ----------------------------------------------------------------------

    ColliderEntry* colliderOf(const btCollisionObject* o, int index) const {
        if (o->getUserIndex() == kKindCollider) return static_cast<ColliderEntry*>(o->getUserPointer());
        if (o->getUserIndex() != kKindBody) return nullptr;
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        if (b->usesCompound && index >= 0 && index < static_cast<int>(b->solids.size()))
            return b->solids[index];
        return b->solids[0];
    }

    // Pairs with a trigger only need to know whether the shapes overlap: they skip Bullet's contact
    // generation (and its manifolds) and are tested here, every step, sleeping or not. Pairs with a
    // height field or plane go the usual way.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const bool trigger0 = o0->getUserIndex() == kKindCollider &&
                              static_cast<ColliderEntry*>(o0->getUserPointer())->trigger();
        const bool trigger1 = o1->getUserIndex() == kKindCollider &&
                              static_cast<ColliderEntry*>(o1->getUserPointer())->trigger();
        if ((trigger0 || trigger1) && !o0->getCollisionShape()->isConcave() &&
            !o1->getCollisionShape()->isConcave()) {
            // The cast holds because the world is created with this dispatcher type. Returning
            // without the default callback means that no manifold is made for the pair.
            static_cast<Impl*>(static_cast<Dispatcher&>(d).owner)->testTriggerPair(o0, o1);
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
    }

    template <class F>
    static void eachCollider(const btCollisionObject* o, F f) {
        if (o->getUserIndex() == kKindCollider) {
            // The object's transform already contains the shape's offset, for static colliders and
            // for triggers on bodies alike, so none is added.
            f(static_cast<ColliderEntry*>(o->getUserPointer()), o->getWorldTransform());
        } else if (o->getUserIndex() == kKindBody) {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            if (b->usesCompound) {
                // A compound is opened into its members, so a trigger overlaps single colliders
                // rather than the body as a whole.
                for (ColliderEntry* e : b->solids) f(e, o->getWorldTransform() * e->local);
            } else if (!b->solids.empty()) {
                f(b->solids[0], o->getWorldTransform());
            }
        }
    }

    static float separation(const ColliderEntry& a, const btTransform& ta, const ColliderEntry& b,
                            const btTransform& tb) {
        // Goes by the type of the shape built, not by the kind of collider, so a capsule short
        // enough to have become a sphere gets the cheap tests as well.
        const int sa = a.shape->getShapeType(), sb = b.shape->getShapeType();
        if (sa == BOX_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE)
            return boxBoxSeparation(a.half, ta, b.half, tb);
        if (sa == SPHERE_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE)
            return (ta.getOrigin() - tb.getOrigin()).length() - a.radius - b.radius;
        if (sa == SPHERE_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE)
            return sphereBoxSeparation(ta.getOrigin(), a.radius, b.half, tb);
        if (sa == BOX_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE)
            return sphereBoxSeparation(tb.getOrigin(), b.radius, a.half, ta);
        // What remains, such as a capsule against a box, goes through Bullet's general convex
        // search, which costs more than the closed formulas above.
        return convexSeparation(a.shape.get(), ta, b.shape.get(), tb);
    }

    void testTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1) {
        eachCollider(o0, [&](ColliderEntry* a, const btTransform& ta) {
            eachCollider(o1, [&](ColliderEntry* b, const btTransform& tb) {
                if (!a->trigger() && !b->trigger()) return;
                const float d = separation(*a, ta, *b, tb);
                // Near misses below the keep distance are recorded too, because stepPairs needs
                // them to hold on to an existing overlap. The negated test also drops a NaN
                // distance.
                if (!(d < kTriggerKeep)) return;
                addTouch(triggerTouches, a, b, d, nullptr);
            });
        });
    }

    static bool isCompound(const btCollisionObject* o) {
        return o->getUserIndex() == kKindBody && static_cast<BodyEntry*>(o->getUserPointer())->usesCompound;
    }

    static void addTouch(std::vector<Touch>& out, ColliderEntry* c0, ColliderEntry* c1, float distance,
                         const btPersistentManifold* m) {
        if (!c0 || !c1 || c0 == c1) return;
        Touch t;
        // Bullet may list the two objects in either order. Sorting by creation id gives a pair one
        // key, under which it is found again in the next step.
        const bool swapped = c0->id > c1->id;
        t.a = swapped ? c1 : c0;
        t.b = swapped ? c0 : c1;
        t.key = {t.a->id, t.b->id};
        t.distance = distance;
        t.manifold = m;
        out.push_back(t);
    }

    void gatherTouches() {
        // The swap starts the list with the trigger touches of this step and reuses the memory of
        // both vectors. The manifolds are then added behind them.
        touches.swap(triggerTouches);
        triggerTouches.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            if (!isCompound(o0) && !isCompound(o1)) {
                // Without compounds the manifold speaks of one pair, so one touch with its
                // smallest distance is enough.
                float d = m->getContactPoint(0).getDistance();
                for (int j = 1; j < points; ++j) d = std::min(d, m->getContactPoint(j).getDistance());
                addTouch(touches, colliderOf(o0, 0), colliderOf(o1, 0), d, m);
                continue;
            }
            // Points of a compound's manifold may belong to different children, so each point
            // becomes a touch of its own and the sort below brings those of one pair together.
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                addTouch(touches, colliderOf(o0, pt.m_index0), colliderOf(o1, pt.m_index1), pt.getDistance(),
                         m);
            }
        }
        // Grouping by key lets stepPairs walk touches and old pairs side by side. Within a group
        // the deepest comes first, so its first touch speaks for the pair.
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
            if (!(x.key == y.key)) return x.key < y.key;
            return x.distance < y.distance;
        });
    }

    // The contact points of one pair, from the manifolds that speak of it, deepest first.
    void contactPoints(const Touch* first, const Touch* last, std::vector<ContactData>& out) const {
        for (const Touch* t = first; t != last; ++t) {
            bool seen = false;
            // A compound can have several touches from one manifold. Reading that manifold once
            // keeps its points from being reported more than once.
            for (const Touch* u = first; u != t; ++u) seen = seen || u->manifold == t->manifold;
            if (seen) continue;
            const btPersistentManifold* m = t->manifold;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderEntry* c0 = colliderOf(o0, pt.m_index0);
                ColliderEntry* c1 = colliderOf(o1, pt.m_index1);
                ContactData d;
                // Bullet gives a point on either surface; the middle between them is reported. For
                // points at heights 0.00 and 0.02 that is 0.01.
                d.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                d.distance = pt.getDistance();
                // Bullet's normal points from body 1 towards body 0.
                if (c0 == first->a && c1 == first->b)
                    d.normalOnB = pt.m_normalWorldOnB;
                else if (c0 == first->b && c1 == first->a)
                    d.normalOnB = -pt.m_normalWorldOnB;
                else
                    continue;
                out.push_back(d);
            }
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const ContactData& x, const ContactData& y) { return x.distance < y.distance; });
    }

    struct StepEvent {
        // The order of these names is the order of delivery, because stepPairs sorts by the number
        // behind them: enters, stays, exits, then contacts. Reordering them changes what game code
        // sees.
        enum Kind { Enter, Stay, Exit, Contact } kind;
        PairKey key;
        Handle a, b;
        QueuedExit exit;
        std::vector<ContactData> points;  // contacts, deepest first
    };

    // Merges two lists sorted by key: the touches of this step, in groups, and the pairs that were
    // on before. Missing touches end pairs, new ones begin them.
    void stepPairs(std::vector<StepEvent>& events) {
        std::vector<PairState> next;
        size_t pi = 0;
        for (size_t i = 0; i < touches.size();) {
            size_t j = i;
            while (j < touches.size() && touches[j].key == touches[i].key) ++j;
            const Touch& t = touches[i];  // the deepest point of the pair
            const bool trigger = t.a->trigger() || t.b->trigger();
            // Old pairs with a smaller key have no touch in this step and are over.
            while (pi < pairs.size() && pairs[pi].key < t.key) {
                if (pairs[pi].trigger) events.push_back(exitEvent(pairs[pi]));
                ++pi;
            }
            const bool was = pi < pairs.size() && pairs[pi].key == t.key;
            // A trigger begins at distance 0 or less but ends at 0.01: a pair at 0.005 does not
            // enter, yet stays if it was on, which prevents flicker at the edge. A solid pair
            // begins at 0.02 and then lasts as long as Bullet reports a point for it.
            const bool on = trigger ? (t.distance <= 0.0f || (was && t.distance < kTriggerKeep))
                                    : (t.distance <= kTouch || was);
            if (on) {
                next.push_back({t.key, t.a, t.b, trigger});
                // An overlap is reported at each step, as an enter or a stay; a solid contact just
                // when it begins.
                if (trigger || !was) {
                    StepEvent ev{trigger ? (was ? StepEvent::Stay : StepEvent::Enter) : StepEvent::Contact,
                                 t.key,
                                 t.a->handle,
                                 t.b->handle,
                                 {},
                                 {}};
                    if (!trigger) contactPoints(&touches[i], touches.data() + j, ev.points);
                    events.push_back(std::move(ev));
                }
            } else if (was && trigger) {
                events.push_back(exitEvent(pairs[pi]));
            }
            if (was) ++pi;
            i = j;
        }
        for (; pi < pairs.size(); ++pi)
            if (pairs[pi].trigger) events.push_back(exitEvent(pairs[pi]));
        // `next` was filled in key order, so the new list is sorted for the merge in the next
        // step.
        pairs = std::move(next);
        std::sort(events.begin(), events.end(), [](const StepEvent& x, const StepEvent& y) {
            if (x.kind != y.kind) return x.kind < y.kind;
            return x.key < y.key;
        });
    }

    // Takes the handles of the objects and bodies now, while the entries exist. By the time of
    // delivery a hook may have removed them.
    StepEvent exitEvent(const PairState& p) {
        StepEvent ev{StepEvent::Exit, p.key, p.a->handle, p.b->handle, {}, {}};
        ev.exit.a = p.a->handle;
        ev.exit.b = p.b->handle;
        ev.exit.aObject = p.a->collider->gameObject().handle();
        ev.exit.bObject = p.b->collider->gameObject().handle();
        if (p.a->body) ev.exit.aBody = p.a->body->rb->gameObject().handle();
        if (p.b->body) ev.exit.bBody = p.b->body->rb->gameObject().handle();
        return ev;
    }

    void logEvent(const char* kind, const ColliderEntry& a, const ColliderEntry& b) {
        logEvent(kind, a.collider->gameObject().name(), b.collider->gameObject().name());
    }
    void logEvent(const char* kind, const std::string& a, const std::string& b) {
        logLine(std::string(kind) + " " + a + " " + b);
    }
    void logLine(std::string line) {
        auto& log = owner.eventLog_;
        if (log.size() >= kEventLogCap) {
            // At 100000 lines the older half goes in one move, which is cheaper than dropping one
            // line at a time. The mark moves along: 60000 becomes 10000, while 20000 becomes 0,
            // the oldest line still kept.
            const size_t drop = kEventLogCap / 2;
            log.erase(log.begin(), log.begin() + drop);
            owner.mark_ = owner.mark_ > drop ? owner.mark_ - drop : 0;
        }
        log.push_back(std::move(line));
    }

    // The objects that hear of a collider's events: its own and its body's (when another).
    static void receiversOf(Handle object, Handle body, std::vector<GameObject*>& out) {
        out.clear();
        auto* o = static_cast<GameObject*>(HandleTable::resolve(object));
        auto* b = static_cast<GameObject*>(HandleTable::resolve(body));
        if (o) out.push_back(o);
        // A collider on the body's own object gives the same object twice, and it must hear of the
        // event once.
        if (b && b != o) out.push_back(b);
    }

    template <class F>
    void deliver(const std::vector<GameObject*>& objects, uint32_t hook, const char* name, F call) {
        for (GameObject* o : objects) {
            // Handles are collected before the first call, because a hook may add or destroy
            // components on the object and so change the list being walked.
            std::vector<Handle> handles;
            for (Component* c : o->components())
                if (c->type().isBehaviour && (c->type().hooks & hook)) handles.push_back(c->handle());
            for (Handle h : handles) {
                auto* c = static_cast<Component*>(HandleTable::resolve(h));
                if (!c) continue;
                auto* b = static_cast<Behaviour*>(c);
                // Checked just before the call, so a behaviour that an earlier hook switched off
                // hears nothing more.
                if (!b->isActiveAndEnabled()) continue;
                world.guard(*b, name, [&] { call(*b); });
            }
        }
    }

    void deliverExit(const QueuedExit& q) {
        auto* a = static_cast<Collider*>(HandleTable::resolve(q.a));
        auto* b = static_cast<Collider*>(HandleTable::resolve(q.b));
        std::vector<GameObject*> recv;
        if (b) {
            // The receivers come from the stored handles, not from the present hierarchy, so the
            // body's object that took part in the overlap is reached even after the collider has
            // left it.
            receiversOf(q.aObject, q.aBody, recv);
            deliver(recv, platform::kHookTrigger, "onTriggerExit",
                    [&](Behaviour& x) { x.onTriggerExit(*b); });
        }
        if (a && (b = static_cast<Collider*>(HandleTable::resolve(q.b)))) {
            receiversOf(q.bObject, q.bBody, recv);
            deliver(recv, platform::kHookTrigger, "onTriggerExit",
                    [&](Behaviour& x) { x.onTriggerExit(*a); });
        }
    }

    // Delivers the queued exits. Outside a step (a collider destroyed at the end of a frame) their
    // log lines wait for the next step, so a scene change can drop them with the scene.
    void flushExits(bool inStep) {
        if (delivering) return;
        delivering = true;
        // Walks by index and copies the item, because a hook may switch off another collider. That
        // adds to the vector and may move its storage, and the added exits are handled in the same
        // pass.
        for (size_t i = 0; i < exits.size(); ++i) {
            const QueuedExit q = exits[i];
            auto* a = static_cast<Collider*>(HandleTable::resolve(q.a));
            auto* b = static_cast<Collider*>(HandleTable::resolve(q.b));
            if (a && b) {
                std::string line = "exit " + a->gameObject().name() + " " + b->gameObject().name();
                if (inStep)
                    logLine(std::move(line));
                else
                    pendingLog.push_back(std::move(line));
            }
            deliverExit(q);
        }
        exits.clear();
        delivering = false;
    }

    void flushPendingLog() {
        for (std::string& l : pendingLog) logLine(std::move(l));
        pendingLog.clear();
    }

    // The entry of a collider still taking part, by handle.
    ColliderEntry* live(Handle h) {
        auto* c = static_cast<Collider*>(HandleTable::resolve(h));
        if (!c) return nullptr;
        auto it = colliders.find(c);
        return it == colliders.end() ? nullptr : it->second.get();
    }

    btVector3 velocityAt(const ColliderEntry& e, const btVector3& p) const {
        if (!e.body) return {0, 0, 0};
        const BodyEntry& b = *e.body;
        // A kinematic body is not slowed by the contact, so its present speed will do. For a
        // simulated body the solver has already changed it, and the speed of the impact is the one
        // saved before the step.
        if (b.kinematic) {
            const btRigidBody& r = *b.body;
            return r.getLinearVelocity() + r.getAngularVelocity().cross(p - r.getCenterOfMassPosition());
        }
        // The speed at a point is that of the centre plus the part from the spin: turning at 2
        // radians per second, a point 3 units off the axis adds 6.
        return b.preLin + b.preAng.cross(p - b.preCom);
    }

    void deliverStep(std::vector<StepEvent>& events) {
        std::vector<GameObject*> recv;
        for (const StepEvent& ev : events) {
            // An exit does not need both entries to be live, since switching a collider off is one
            // of the things that cause it.
            if (ev.kind == StepEvent::Exit) {
                if (auto* a = static_cast<Collider*>(HandleTable::resolve(ev.exit.a)))
                    if (auto* b = static_cast<Collider*>(HandleTable::resolve(ev.exit.b)))
                        logEvent("exit", a->gameObject().name(), b->gameObject().name());
                deliverExit(ev.exit);
                continue;
            }
            // Looked up again for each event: an earlier hook may have freed an entry that the
            // gathered touches pointed to.
            ColliderEntry* a = live(ev.a);
            ColliderEntry* b = live(ev.b);
            if (!a || !b) continue;  // switched off by an earlier event of this step
            if (ev.kind == StepEvent::Contact) {
                logEvent("contact", *a, *b);
                deliverContact(ev, *a, *b);
                continue;
            }
            if (ev.kind == StepEvent::Enter) logEvent("enter", *a, *b);
            const uint32_t hook = platform::kHookTrigger;
            Collider* ca = a->collider;
            Collider* cb = b->collider;
            // Taken before the first side's hooks run, since these may disable the collider and
            // free the entry `b` points to.
            const Handle bObj = cb->gameObject().handle();
            const Handle bBody = b->body ? b->body->rb->gameObject().handle() : Handle{};
            receiversOf(ca->gameObject().handle(), a->body ? a->body->rb->gameObject().handle() : Handle{},
                        recv);
            if (ev.kind == StepEvent::Enter)
                deliver(recv, hook, "onTriggerEnter", [&](Behaviour& x) { x.onTriggerEnter(*cb); });
            else
                deliver(recv, hook, "onTriggerStay", [&](Behaviour& x) { x.onTriggerStay(*cb); });
            // The other side hears of it too, even when the first side's hooks switched a collider
            // off meanwhile (its exit follows).
            if (!HandleTable::resolve(ev.a) || !HandleTable::resolve(ev.b)) continue;
            receiversOf(bObj, bBody, recv);
            if (ev.kind == StepEvent::Enter)
                deliver(recv, hook, "onTriggerEnter", [&](Behaviour& x) { x.onTriggerEnter(*ca); });
            else
                deliver(recv, hook, "onTriggerStay", [&](Behaviour& x) { x.onTriggerStay(*ca); });
        }
    }

    void deliverContact(const StepEvent& ev, ColliderEntry& a, ColliderEntry& b) {
        // The relative velocity is measured at the deepest point, which is first in the list.
        const btVector3 at = ev.points.empty() ? btVector3(0, 0, 0) : ev.points[0].point;
        // Velocity of b as seen from a. If a falls at 5 units per second onto a static b, a is
        // told +5 along y and b is told -5.
        const btVector3 rel = velocityAt(b, at) - velocityAt(a, at);
        auto make = [&](ColliderEntry& self, ColliderEntry& other, bool selfIsA) {
            platform::Collision c;
            c.collider = other.collider;
            c.gameObject = &other.collider->gameObject();
            if (other.body) c.rigidbody = other.body->rb;
            c.thisCollider = self.collider;
            c.relativeVelocity = vec(selfIsA ? rel : -rel);
            for (const ContactData& t : ev.points) {
                platform::ContactPoint p;
                p.point = vec(t.point);
                // Each side gets the normal pointing towards itself. The stored one points from b
                // to a, so it is reversed for b.
                p.normal = vec(selfIsA ? t.normalOnB : -t.normalOnB);
                p.separation = t.distance;
                p.thisCollider = self.collider;
                p.otherCollider = other.collider;
                c.contacts.push_back(p);
            }
            return c;
        };
        // Both records are built before any hook runs, because they read the entries, and the
        // first side's hooks may free those.
        const platform::Collision forA = make(a, b, true);
        const platform::Collision forB = make(b, a, false);
        const Handle bObj = b.collider->gameObject().handle();
        const Handle bBody = b.body ? b.body->rb->gameObject().handle() : Handle{};
        std::vector<GameObject*> recv;
        receiversOf(a.collider->gameObject().handle(), a.body ? a.body->rb->gameObject().handle() : Handle{},
                    recv);
        deliver(recv, platform::kHookCollision, "onCollisionEnter",
                [&](Behaviour& x) { x.onCollisionEnter(forA); });
        if (!HandleTable::resolve(ev.a) || !HandleTable::resolve(ev.b)) return;
        receiversOf(bObj, bBody, recv);
        deliver(recv, platform::kHookCollision, "onCollisionEnter",
                [&](Behaviour& x) { x.onCollisionEnter(forB); });
    }

    void step(float dt) {
        flushPendingLog();
        // Exits queued between steps are delivered before the components are read, so what their
        // hooks change still counts in this step. Exits caused by the reading itself wait for the
        // flush at the end.
        flushExits(true);
        syncFromComponents();
        for (BodyEntry* b : bodyList) {
            if (b->kinematic) continue;
            const btRigidBody& r = *b->body;
            b->preLin = r.getLinearVelocity();
            // Bullet adds gravity inside the step, so it is added here to get the speed of the
            // impact: at -9.81 and a dt of 0.02 that is -0.1962 more along y.
            if (b->gravity) b->preLin += r.getGravity() * r.getLinearFactor() * dt;
            b->preAng = r.getAngularVelocity();
            b->preCom = r.getCenterOfMassPosition();
        }
        triggerTouches.clear();
        // With 0 substeps Bullet makes exactly one step of length dt, without splitting it or
        // carrying a remainder over, so the pairs are compared once for each simulated step.
        dynamics.stepSimulation(dt, 0, dt);
        aabbsStale = true;
        // Comes before the hooks, so that they see the objects where the simulation put them.
        writeBack();
        gatherTouches();
        // The events are gathered completely before the first hook, because the touches and pairs
        // hold raw pointers that a hook could make stale.
        std::vector<StepEvent> events;
        stepPairs(events);
        delivering = true;
        deliverStep(events);
        delivering = false;
        // Delivers the exits of colliders that hooks switched off during this step, in the same
        // step.
        flushExits(true);
    }

    // ---- ray casts -----------------------------------------------------------------------------

    void prepareQueries() {
        // Components that just joined are usually set up right after: read them before a query.
        if (fresh) syncFresh();
        // Rays read shapes and bounds from the Bullet world, so bodies still waiting for a rebuild
        // have to be finished first.
        flushDirty();
        if (aabbsStale) {
            aabbsStale = false;
            for (BodyEntry* b : bodyList)
                if (b->inWorld && b->body->isActive()) dynamics.updateSingleAabb(b->body.get());
        }
    }

    bool accepts(const RayState& r, const ColliderEntry& e) const {
        if (e.trigger() && !r.triggers) return false;
        const int layer = e.collider->gameObject().layer();
        // Layers outside 0 to 31 match no mask, and the range check keeps the shift within 32
        // bits.
        return layer >= 0 && layer < 32 && (r.mask & (1u << layer));
    }

    // The ray against one shape at `pose`; t within [0, tmax].
    bool testShape(const RayState& r, const ColliderEntry& e, btCollisionObject* owner,
                   const btTransform& pose, float tmax, float& t, btVector3& normal) const {
        switch (e.shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                const btMatrix3x3& R = pose.getBasis();
                // The ray is brought into the box's axes, which turns the test into three slabs.
                // As a rotation keeps lengths, distances along the ray stay world distances.
                const btVector3 o = (r.origin - pose.getOrigin()) * R;  // R^T (o - p)
                const btVector3 d = r.dir * R;
                // The entry starts hugely negative, not at 0, so a start inside the box is
                // recognized by a negative entry. From x = -5 along +x with half size 1 the entry
                // is 4 on axis 0, and the normal is -x.
                float t0 = -BT_LARGE_FLOAT, t1 = BT_LARGE_FLOAT;
                int axis = -1;
                for (int i = 0; i < 3; ++i) {
                    const float h = e.half[i];
                    // Moving along the slab, the ray is between its faces all the way or not at
                    // all, so a division is neither needed nor possible.
                    if (std::fabs(d[i]) < 1e-12f) {
                        if (o[i] < -h || o[i] > h) return false;
                        continue;
                    }
                    const float inv = 1.0f / d[i];
                    float lo = (-h - o[i]) * inv, hi = (h - o[i]) * inv;
                    if (lo > hi) std::swap(lo, hi);
                    if (lo > t0) {
                        t0 = lo;
                        axis = i;
                    }
                    if (hi < t1) t1 = hi;
                    if (t0 > t1) return false;
                }
                if (axis < 0 || t0 < 0.0f || t0 > tmax) return false;  // inside, or out of reach
                btVector3 n(0, 0, 0);
                n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
                t = t0;
                normal = R * n;
                return true;
            }
            case SPHERE_SHAPE_PROXYTYPE: {
                const btVector3 oc = r.origin - pose.getOrigin();
                const float b = oc.dot(r.dir);
                const float c = oc.length2() - e.radius * e.radius;
                if (c < 0.0f) return false;  // inside
                // The direction has length 1, so the quadratic needs no leading factor. From x =
                // -5 towards a sphere of radius 1 at the origin: b = -5, c = 24, disc = 1, and the
                // hit is at 5 - 1 = 4.
                const float disc = b * b - c;
                if (disc < 0.0f) return false;
                const float hit = -b - std::sqrt(disc);
                if (hit < 0.0f || hit > tmax) return false;
                t = hit;
                normal = (r.origin + r.dir * hit - pose.getOrigin()) / e.radius;
                return true;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                // The union of a cylinder and two end spheres: the first entry is the nearest of
                // the three, as the ray starts outside all of them.
                auto& cap = static_cast<const btCapsuleShape&>(*e.shape);
                const btMatrix3x3& R = pose.getBasis();
                const btVector3 o = (r.origin - pose.getOrigin()) * R;
                const btVector3 d = r.dir * R;
                const int up = cap.getUpAxis();
                const float rad = cap.getRadius(), hh = cap.getHalfHeight();
                btVector3 axis(0, 0, 0);
                axis[up] = 1.0f;
                // The point of the inner segment nearest to the start decides whether the ray
                // begins inside the capsule, which counts as no hit.
                const float along = std::clamp(o[up], -hh, hh);
                if ((o - axis * along).length2() < rad * rad) return false;  // inside
                float best = BT_LARGE_FLOAT;
                btVector3 n(0, 0, 0);
                // Taking out the part along the axis leaves a ray against a circle. When almost
                // nothing is left the ray runs along the capsule, and just the end spheres can be
                // hit.
                const btVector3 op = o - axis * o[up], dp = d - axis * d[up];
                const float A = dp.length2(), B = op.dot(dp), C = op.length2() - rad * rad;
                if (A > 1e-12f) {
                    const float disc = B * B - A * C;
                    if (disc >= 0.0f) {
                        const float hit = (-B - std::sqrt(disc)) / A;
                        const float y = o[up] + hit * d[up];
                        // The formula is for an endless cylinder, so a hit beyond the straight
                        // part is dropped here and left to the end spheres.
                        if (hit >= 0.0f && std::fabs(y) <= hh) {
                            best = hit;
                            n = (op + dp * hit) / rad;
                        }
                    }
                }
                for (float end : {-hh, hh}) {
                    const btVector3 oc = o - axis * end;
                    const float b = oc.dot(d), c = oc.length2() - rad * rad;
                    const float disc = b * b - c;
                    if (disc < 0.0f) continue;
                    const float hit = -b - std::sqrt(disc);
                    if (hit >= 0.0f && hit < best) {
                        best = hit;
                        n = (oc + d * hit) / rad;
                    }
                }
                // When neither part was hit, `best` is still huge and beyond the longest ray
                // allowed, so this one test covers the miss as well.
                if (best > tmax) return false;
                t = best;
                normal = R * n;
                return true;
            }
            case STATIC_PLANE_PROXYTYPE: {
                const btVector3 n = pose.getBasis() * btVector3(0, 1, 0);
                const float denom = n.dot(r.dir);
                if (denom >= 0.0f) return false;  // from behind or along it
                // From height 10 straight down onto a plane at 0, denom is -1 and the hit is -10 /
                // -1 = 10. A start below the surface gives a negative distance and misses.
                const float hit = (pose.getOrigin() - r.origin).dot(n) / denom;
                if (hit < 0.0f || hit > tmax) return false;
                t = hit;
                normal = n;
                return true;
            }
            default: {
                // Height fields: Bullet walks every grid cell along the ray, inside the field or
                // not, so the ray is first cut to the part within the field's bounds.
                btVector3 mn, mx;
                e.shape->getAabb(pose, mn, mx);
                float t0 = 0.0f, t1 = tmax;
                if (!slab(r, mn, mx, tmax, t0)) return false;
                for (int i = 0; i < 3; ++i) {
                    if (r.dir[i] == 0.0f) continue;
                    // The near end comes from slab(); this finds the far end. Axes the ray does
                    // not move along have no far face to reach.
                    const float far = ((r.sign[i] ? mn[i] : mx[i]) - r.origin[i]) * r.inv[i];
                    t1 = std::min(t1, far);
                }
                // A little slack on both ends keeps hits on the bounds' faces.
                t0 = std::max(0.0f, t0 - 1e-3f);
                t1 = std::min(tmax, t1 + 1e-3f);
                if (!(t1 > t0)) return false;
                ClosestShapeHit cb;
                cb.world = &pose;
                const btTransform from(btQuaternion::getIdentity(), r.origin + r.dir * t0);
                const btTransform to(btQuaternion::getIdentity(), r.origin + r.dir * t1);
                btCollisionWorld::rayTestSingle(from, to, owner, e.shape.get(), pose, cb);
                if (!cb.hasHit()) return false;
                // Bullet's fraction refers to the shortened ray: with t0 = 20, t1 = 60 and a
                // fraction of 0.25 the distance is 30.
                t = t0 + cb.m_closestHitFraction * (t1 - t0);
                if (t > tmax) return false;
                // If no usable normal was reported, the one facing back along the ray is given, so
                // the result still has length 1.
                normal = cb.normal.fuzzyZero() ? -r.dir : cb.normal.normalized();
                return true;
            }
        }
    }

    void consider(RayState& r, ColliderEntry& e, btCollisionObject* owner, const btTransform& pose) {
        if (!accepts(r, e)) return;
        float t;
        btVector3 n;
        if (!testShape(r, e, owner, pose, r.best, t, n)) return;
        if (r.all) {
            // Nothing is shortened here, since hits behind this one are wanted too. The id goes
            // along so that equal distances can be put in order later.
            r.hits.emplace_back(t, e.id, &e, n);
            return;
        }
        // At equal distances the older collider wins, so the result does not depend on the layout
        // of the tree. The shape tests accept a hit exactly at the limit, which is what lets such
        // a tie get this far.
        if (!r.hit || t < r.t || (t == r.t && e.id < r.hit->id)) {
            r.hit = &e;
            r.t = t;
            r.normal = n;
            r.best = t;
        }
    }

    void leaf(RayState& r, btBroadphaseProxy* proxy) {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kKindCollider) {
            consider(r, *static_cast<ColliderEntry*>(o->getUserPointer()), o, o->getWorldTransform());
        } else if (o->getUserIndex() == kKindBody) {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            const btTransform& w = o->getWorldTransform();
            if (b->usesCompound) {
                // Each solid is tested by itself, so the layer and trigger rules apply to the
                // single collider and the hit names it rather than the body.
                for (ColliderEntry* e : b->solids) consider(r, *e, o, w * e->local);
            } else if (!b->solids.empty()) {
                consider(r, *b->solids[0], o, w);
            }
        }
    }

    void walk(RayState& r, const btDbvtNode* root) {
        if (!root) return;
        // The fixed stack avoids an allocation in ordinary trees. Beyond 128 nodes the vector
        // takes over, and it is emptied first because its nodes are the newer ones.
        const btDbvtNode* stack[128];
        std::vector<const btDbvtNode*> overflow;
        int top = 0;
        float enter;
        if (!slab(r, root->volume.Mins(), root->volume.Maxs(), r.best, enter)) return;
        stack[top++] = root;
        while (top > 0 || !overflow.empty()) {
            const btDbvtNode* n;
            if (!overflow.empty()) {
                n = overflow.back();
                overflow.pop_back();
            } else {
                n = stack[--top];
            }
            // Tested a second time because `best` may have shrunk since the node was pushed. This
            // is where a near hit cuts off whole branches.
            if (!slab(r, n->volume.Mins(), n->volume.Maxs(), r.best, enter)) continue;
            if (n->isleaf()) {
                leaf(r, static_cast<btBroadphaseProxy*>(n->data));
                continue;
            }
            float e0, e1;
            const btDbvtNode* c0 = n->childs[0];
            const btDbvtNode* c1 = n->childs[1];
            const bool h0 = slab(r, c0->volume.Mins(), c0->volume.Maxs(), r.best, e0);
            const bool h1 = slab(r, c1->volume.Mins(), c1->volume.Maxs(), r.best, e1);
            auto push = [&](const btDbvtNode* x) {
                if (top < 128)
                    stack[top++] = x;
                else
                    overflow.push_back(x);
            };
            // The nearer child goes last, so it is taken first.
            if (h0 && h1) {
                if (e0 <= e1) {
                    push(c1);
                    push(c0);
                } else {
                    push(c0);
                    push(c1);
                }
            } else if (h0) {
                push(c0);
            } else if (h1) {
                push(c1);
            }
        }
    }

    bool startRay(RayState& r, const Vector3& origin, const Vector3& direction, float maxDistance,
                  uint32_t mask, platform::QueryTriggers triggers, bool all) {
        // NaN and negative lengths are refused, but infinity passes and is cut to the maximum
        // below.
        if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || maxDistance < 0.0f)
            return false;
        const Vector3 d = direction.normalized();
        if (d.sqrMagnitude() == 0.0f) return false;
        prepareQueries();
        r.origin = bt(origin);
        r.dir = bt(d);
        for (int i = 0; i < 3; ++i) {
            // A zero component gets a huge inverse instead of an infinite one, because 0 times
            // infinity would be NaN when the origin lies exactly on a face.
            r.inv[i] = r.dir[i] != 0.0f ? 1.0f / r.dir[i] : BT_LARGE_FLOAT;
            r.sign[i] = r.inv[i] < 0.0f;
        }
        r.best = std::min(maxDistance, kMaxRay);
        r.mask = mask;
        r.triggers = triggers == platform::QueryTriggers::Collide;
        r.all = all;
        // Bullet's broadphase keeps two trees, one for objects that moved recently and one for
        // settled ones, and moves objects between them. A ray has to walk both; a hit in the first
        // already shortens the second walk.
        walk(r, broadphase.m_sets[0].m_root);
        walk(r, broadphase.m_sets[1].m_root);
        return true;
    }

    platform::RaycastHit hitRecord(const RayState& r, ColliderEntry& e, float t, const btVector3& n) const {
        platform::RaycastHit h;
        h.point = vec(r.origin + r.dir * t);
        h.normal = vec(n);
        h.distance = t;
        h.collider = e.collider;
        return h;
    }
};

// ---- BulletPhysics --------------------------------------------------------------------------------

BulletPhysics::BulletPhysics(World& world) : impl_(std::make_unique<Impl>(world, *this)) {}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
BulletPhysics::~BulletPhysics() = default;

BulletPhysics* BulletPhysics::of(World& world) {
    // The dynamic_cast gives null when the world's physics service is some other implementation.
    return dynamic_cast<BulletPhysics*>(static_cast<platform::PhysicsService*>(
        world.service(platform::serviceKey<platform::PhysicsService>())));
}

void BulletPhysics::physicsStep(World&, float dt) {
    // The negated comparison rejects NaN as well as zero and negative times, so Bullet sees a
    // positive, finite step.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    impl_->step(dt);
}

void BulletPhysics::sceneChanged(World&) {
    impl_->clearAll();
    // Lines of exits from the old scene that have not reached the log yet go with it. Lines
    // already in the log stay.
    impl_->pendingLog.clear();
}

void BulletPhysics::componentDestroyed(World& world, Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component)) {
        // Runs while the component is still intact, since ending its pairs reads its object and
        // body.
        impl_->disableCollider(*c);
        // A scene freed whole hears no trigger exits: the other side may already be gone.
        if (world.freeingWholeScene())
            impl_->exits.clear();
        else
            impl_->flushExits(false);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&component)) {
        // Its exits are queued but not delivered here; a later flush, at the latest in the next
        // step, brings them out.
        impl_->disableBody(*rb);
    }
}

std::optional<platform::RaycastHit> BulletPhysics::raycast(const Vector3& origin, const Vector3& direction,
                                                           float maxDistance, uint32_t layerMask,
                                                           platform::QueryTriggers triggers) {
    RayState r;
    if (!impl_->startRay(r, origin, direction, maxDistance, layerMask, triggers, false) || !r.hit)
        return std::nullopt;
    return impl_->hitRecord(r, *r.hit, r.t, r.normal);
}

std::vector<platform::RaycastHit> BulletPhysics::raycastAll(const Vector3& origin, const Vector3& direction,
                                                            float maxDistance, uint32_t layerMask,
                                                            platform::QueryTriggers triggers) {
    RayState r;
    std::vector<platform::RaycastHit> out;
    if (!impl_->startRay(r, origin, direction, maxDistance, layerMask, triggers, true)) return out;
    // The tree gives hits in no useful order. They are sorted by distance, and by creation id
    // where distances are equal, so repeated queries agree.
    std::sort(r.hits.begin(), r.hits.end(), [](const auto& x, const auto& y) {
        if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) < std::get<0>(y);
        return std::get<1>(x) < std::get<1>(y);
    });
    out.reserve(r.hits.size());
    for (auto& [t, id, e, n] : r.hits) out.push_back(impl_->hitRecord(r, *e, t, n));
    return out;
}

Vector3 BulletPhysics::gravity() const {
    return vec(impl_->gravity);
}

void BulletPhysics::setGravity(const Vector3& g) {
    if (!finite(g)) {
        platform::log("Physics.gravity: refused a non-finite value");
        return;
    }
    impl_->gravity = bt(g);
    impl_->dynamics.setGravity(impl_->gravity);
    // Bullet passes a new world gravity on to active bodies only, so it is set here for sleeping
    // ones too, and they are woken. Bodies not yet in the world receive it when they are built.
    for (BodyEntry* b : impl_->bodyList)
        if (b->inWorld && b->gravity && !b->kinematic) {
            b->body->setGravity(impl_->gravity);
            b->body->activate(true);
        }
}

void BulletPhysics::syncTransforms() {
    // A complete read, as before a step but without simulating, so rays see objects where game
    // code has put them. Pending velocities and forces are handed to Bullet here too and take
    // effect in the next step.
    impl_->syncFromComponents();
    impl_->aabbsStale = true;
    impl_->prepareQueries();
}

void BulletPhysics::colliderEnabled(Collider& c) {
    // Templates and objects that are not live stay out of the simulation. Disabling needs no such
    // test, because unknown colliders are ignored.
    if (!c.gameObject().isLive() || c.gameObject().isTemplate()) return;
    impl_->enableCollider(c);
}

void BulletPhysics::colliderDisabled(Collider& c) {
    impl_->disableCollider(c);
}

void BulletPhysics::rigidbodyEnabled(Rigidbody& rb) {
    if (!rb.gameObject().isLive() || rb.gameObject().isTemplate()) return;
    impl_->enableBody(rb);
}

void BulletPhysics::rigidbodyDisabled(Rigidbody& rb) {
    impl_->disableBody(rb);
}

Rigidbody* BulletPhysics::bodyOf(const Collider& c) const {
    // Answers from the last attachment. A change of parent shows up after the next sync, and a
    // collider that is not registered has no body here.
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end() || !it->second->body) return nullptr;
    return it->second->body->rb;
}

std::vector<std::string> BulletPhysics::eventLog() const {
    std::vector<std::string> all = eventLog_;
    // Waiting lines are shown behind the others, which is where the next step will put them.
    all.insert(all.end(), impl_->pendingLog.begin(), impl_->pendingLog.end());
    return all;
}

std::vector<std::string> BulletPhysics::eventsSinceMark() const {
    const std::vector<std::string> all = eventLog();
    // The mark can lie past the end when waiting lines were dropped with a scene, so it is limited
    // to the length and the result is then empty.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, all.size())), all.end()};
}

void BulletPhysics::mark() {
    // Waiting lines are counted as well. They later join the log at its end in the same order, so
    // the mark keeps pointing at the same place.
    mark_ = eventLog_.size() + impl_->pendingLog.size();
}

void BulletPhysics::forgetEvents() {
    // Lines still waiting are kept. With the mark back at 0 they count as new.
    eventLog_.clear();
    mark_ = 0;
}

size_t BulletPhysics::colliderCount() const {
    return impl_->colliders.size();
}

size_t BulletPhysics::bodyCount() const {
    // Includes bodies that are registered but still waiting for their first build.
    return impl_->bodies.size();
}

size_t BulletPhysics::pairCount() const {
    // Counts trigger overlaps and solid contacts together, as of the last step less those ended
    // since.
    return impl_->pairs.size();
}

}  // namespace engine
