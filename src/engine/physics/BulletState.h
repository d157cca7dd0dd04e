#pragma once
// The state the parts of the physics backend share: the Bullet world, an entry for every collider
// and body taking part, the pairs that overlap or touch and the events waiting for delivery. Only
// the backend's own files include it: BulletPhysics.cpp (registration, the step and reading poses),
// BulletBodies.cpp (shapes and bodies), BulletContacts.cpp (pairs and events) and BulletRays.cpp
// (ray casts).
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/physics/BulletPhysics.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace engine {
namespace bullet {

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

constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
// Solid pairs touch within this distance (where Bullet's solver starts to act on them); triggers
// need a true overlap and keep it while the shapes are closer than kTriggerKeep.
constexpr float kTouch = 0.02f;
constexpr float kTriggerKeep = 0.01f;
constexpr float kMinDimension = 1e-4f;
constexpr float kMaxRay = 1e6f;
constexpr size_t kEventLogCap = 100000;

inline btVector3 bt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vector3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quaternion quat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool finiteTransform(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    const btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}
inline Vector3 absV(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// What a collider's shape was built from; a change rebuilds it.
struct ShapeKey {
    ColliderShape kind = ColliderShape::Box;
    bool trigger = false;
    Vector3 center, dims, scale;
    int direction = 0;
    int32_t resolution = 0;
    size_t samples = 0;
    bool operator==(const ShapeKey& o) const {
        return kind == o.kind && trigger == o.trigger && center == o.center && dims == o.dims &&
               scale == o.scale && direction == o.direction && resolution == o.resolution &&
               samples == o.samples;
    }
};

inline ShapeKey keyOf(const Collider& c) {
    ShapeKey k;
    k.kind = c.shape();
    k.trigger = c.isTrigger;
    k.center = c.center;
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

inline bool finiteKey(const ShapeKey& k) {
    return finite(k.center) && finite(k.dims) && finite(k.scale);
}

struct BodyEntry;

// What a static collider's shape was built from, beside its collider, in the static list's order:
// the step compares every static collider's own values with these (game code may set them at any
// time) in one pass over a dense list, without visiting the entries.
struct StaticShape {
    const Collider* collider = nullptr;
    ShapeKey key;
    bool refused = false;
};

struct ColliderEntry {
    Collider* collider = nullptr;
    Handle handle;
    uint64_t id = 0;
    ShapeKey key;
    BodyEntry* body = nullptr;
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
    size_t slot = 0;         // index in the static list
    uint64_t seenRound = 0;  // the last sync that listed it for a check
    // Exact ray tests.
    btVector3 half{0, 0, 0};
    float radius = 0.0f;
    bool refusedShape = false;  // non-finite shape values were refused (logged once)
    bool gone = false;          // switched off while events were delivered (freed after them)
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
    bool dirty = true;
    bool inWorld = false;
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
    // Bodies a chain of joints ties together share a group (0: none) and never collide.
    uint64_t jointGroup = 0;
};

// A Joint taking part, and its Bullet constraint while both bodies do (null otherwise).
struct JointEntry {
    platform::Joint* joint = nullptr;
    Handle handle;
    BodyEntry* a = nullptr;  // the joint's own body
    BodyEntry* b = nullptr;  // the connected one
    std::unique_ptr<btTypedConstraint> constraint;
};

// A pair of colliders, lower creation id first.
struct PairKey {
    uint64_t a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct PairState {
    PairKey key;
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
    const btPersistentManifold* manifold = nullptr;
};

struct ContactData {
    btVector3 point{0, 0, 0};
    btVector3 normalOnB{0, 0, 0};  // from b towards a
    float distance = 0.0f;
};

// A trigger exit waiting for delivery: the two colliders and the objects that hear of it.
struct QueuedExit {
    Handle a, b;
    Handle aObject, aBody, bObject, bBody;
};

// The objects that hear of a collider's event: its own, and its body's when that is another.
struct Receivers {
    GameObject* at[2] = {nullptr, nullptr};
    int count = 0;
    GameObject* const* begin() const { return at; }
    GameObject* const* end() const { return at + count; }
};

struct Classified {
    BodyEntry* body = nullptr;
    bool dynamic = false;
    bool trigger = false;
    bool placeholder = false;
};

inline Classified classify(const btCollisionObject* o) {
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
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Classified a = classify(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Classified b = classify(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (a.placeholder || b.placeholder) return false;
        if (a.body && a.body == b.body) return false;
        if (a.body && b.body && a.body->jointGroup != 0 && a.body->jointGroup == b.body->jointGroup)
            return false;
        if (a.trigger || b.trigger) return a.body || b.body;
        return a.dynamic || b.dynamic;
    }
};

struct RayState {
    btVector3 origin, dir, inv;
    int sign[3];
    float best;
    uint32_t mask;
    bool triggers;
    bool all;
    // Closest hit.
    ColliderEntry* hit = nullptr;
    float t = 0.0f;
    btVector3 normal{0, 0, 0};
    // Every hit (the backend's list, kept between casts).
    std::vector<std::tuple<float, uint64_t, ColliderEntry*, btVector3>>* hits = nullptr;
};

// The dispatcher knows its backend, so the near callback can reach it.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    void* owner = nullptr;  // the backend's Impl
};

}  // namespace bullet

// The backend's files use these names unqualified, as when they were one file.
using namespace bullet;

struct BulletPhysics::Impl {
    World& world;
    BulletPhysics& owner;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btVector3 gravity{0.0f, -9.81f, 0.0f};

    // Whether components of a type are colliders, worked out once per type: the walks over moved
    // objects look at every component of each.
    std::unordered_map<const platform::TypeInfo*, bool> colliderTypes;
    Collider* asCollider(Component* c) {
        auto it = colliderTypes.find(&c->type());
        if (it == colliderTypes.end())
            it = colliderTypes.emplace(&c->type(), dynamic_cast<Collider*>(c) != nullptr).first;
        return it->second ? static_cast<Collider*>(c) : nullptr;
    }
    using Colliders = std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>>;
    Colliders colliders;
    // Map nodes and entries of colliders switched off, taken again by the next ones switched on.
    std::vector<Colliders::node_type> spareNodes;
    std::vector<std::unique_ptr<ColliderEntry>> spareEntries;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies;
    // Walk orders: the same sequence of changes always gives the same order.
    std::vector<ColliderEntry*> statics;
    std::vector<StaticShape> staticShapes;  // statics[i]'s values at staticShapes[i]
    std::vector<BodyEntry*> bodyList;
    bool anyDirty = false;
    bool aabbsStale = false;
    bool fresh = false;  // colliders or bodies joined since the last sync
    std::vector<Handle> freshColliders;
    std::vector<PairState> pairs;  // sorted by key
    std::vector<QueuedExit> exits;
    std::vector<std::string> pendingLog;
    std::vector<Touch> touches;
    std::vector<Touch> triggerTouches;  // found by the near callback in this step
    bool delivering = false;
    std::vector<std::unique_ptr<btCollisionShape>> retired;  // replaced shapes, freed after rebuilds
    std::vector<std::vector<float>> retiredHeights;
    std::vector<std::tuple<int, size_t, BodyEntry*>> ordered;  // depth, place in bodyList
    std::vector<BodyEntry*> orderedBodies;
    // Scratch of the sync and the step, kept so a steady step allocates nothing.
    uint64_t syncRound = 0;
    std::vector<platform::Transform*> moved, walkStack;
    std::vector<ColliderEntry*> recheck, rebuild, reattach;
    std::vector<BodyEntry*> dirtyBodies;
    std::vector<PairState> nextPairs;
    std::vector<Handle> hookHandles;
    std::vector<std::tuple<float, uint64_t, ColliderEntry*, btVector3>> rayHits;
    std::vector<std::unique_ptr<JointEntry>> joints;  // in joining order
    bool jointsWaiting = false;                       // some joint has no constraint yet
    // Body pairs kept from colliding (ignoreCollisions), grouped like jointed ones.
    std::vector<std::pair<const Rigidbody*, const Rigidbody*>> keptApart;
    bool regroupWanted = false;
    Impl(World& w, BulletPhysics& o);

    ~Impl() {
        clearAll();
        world.trackPoseChanges(false);  // nobody takes the change list any more
    }

    // building (BulletBodies.cpp)
    static Rigidbody* enabledBodyAbove(Impl& s, const Collider& c);
    void buildShape(ColliderEntry& e);
    btTransform objectPose(const Transform& t, Vector3& pos, Quaternion& rot);
    btTransform relativeToBody(const ColliderEntry& e, const BodyEntry& b) const;
    void addStaticObject(ColliderEntry& e);
    void dropStaticProxy(btCollisionObject& o);
    void addBodyTrigger(ColliderEntry& e);
    void removeObject(ColliderEntry& e);
    template <class T>
    static void eraseOne(std::vector<T*>& v, T* x) {
        auto it = std::find(v.begin(), v.end(), x);
        if (it != v.end()) v.erase(it);
    }
    void wakeAround(btCollisionObject& o);
    void attach(ColliderEntry& e);
    void detach(ColliderEntry& e);
    void markDirty(BodyEntry& b);
    void buildBody(BodyEntry& b);
    static float dampingOf(float drag);
    void applyConstraints(BodyEntry& b);
    void placeTriggers(BodyEntry& b);
    void flushDirty();

    // registration (BulletPhysics.cpp)
    void enableCollider(Collider& c);
    void disableCollider(Collider& c);
    void endPairsOf(ColliderEntry& e);
    void enableBody(Rigidbody& rb);
    void disableBody(Rigidbody& rb);
    void reattachBelow(GameObject& root);
    void clearAll();

    // poses (BulletPhysics.cpp)
    void refuse(GameObject& o);
    void refuseShape(ColliderEntry& e);
    void syncStaticPose(ColliderEntry& e);
    void listForCheck(ColliderEntry* e);
    void noteShape(const ColliderEntry& e);
    void listMovedStatics();
    bool unchanged(ColliderEntry* e, std::vector<ColliderEntry*>& rebuild,
                   std::vector<ColliderEntry*>& reattach);
    bool unchangedValues(ColliderEntry* e, std::vector<ColliderEntry*>& rebuild,
                         std::vector<ColliderEntry*>& reattach);
    void applyChanges(const std::vector<ColliderEntry*>& rebuild,
                      const std::vector<ColliderEntry*>& reattach);
    void syncFresh();
    void syncFromComponents();
    const std::vector<BodyEntry*>& writeOrder();
    void writeBack();

    // pairs and events (BulletContacts.cpp)
    ColliderEntry* colliderOf(const btCollisionObject* o, int index) const;
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
    template <class F>
    static void eachCollider(const btCollisionObject* o, F f);
    static float separation(const ColliderEntry& a, const btTransform& ta, const ColliderEntry& b,
                            const btTransform& tb);
    void testTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1);
    static bool isCompound(const btCollisionObject* o);
    static void addTouch(std::vector<Touch>& out, ColliderEntry* c0, ColliderEntry* c1, float distance,
                         const btPersistentManifold* m);
    void gatherTouches();
    void contactPoints(const Touch* first, const Touch* last, std::vector<ContactData>& out) const;

    struct StepEvent {
        enum Kind { Enter, Stay, Exit, Contact } kind;
        PairKey key;
        Handle a, b;
        QueuedExit exit;
        uint32_t firstPoint = 0, points = 0;  // contacts in contactPool, deepest first
        ColliderEntry* ea = nullptr;          // the entries of a and b when the event was made
        ColliderEntry* eb = nullptr;
    };
    std::vector<std::unique_ptr<ColliderEntry>> leftWhileDelivering;
    // Empties an entry switched off (keeping its lists' room) and keeps it for the next collider.
    void spareEntry(std::unique_ptr<ColliderEntry> e);
    ColliderEntry* live(ColliderEntry* e, Handle h);
    std::vector<StepEvent> stepEvents;
    std::vector<ContactData> contactPool;
    platform::Collision collisionA, collisionB;
    void stepPairs(std::vector<StepEvent>& events);
    StepEvent exitEvent(const PairState& p);
    void logEvent(const char* kind, const ColliderEntry& a, const ColliderEntry& b);
    void logEvent(const char* kind, const std::string& a, const std::string& b);
    void logLine(std::string line);
    static void receiversOf(Handle object, Handle body, Receivers& out);
    template <class F>
    void deliver(const Receivers& objects, uint32_t hook, const char* name, F call);
    void deliverExit(const QueuedExit& q);
    void flushExits(bool inStep);
    void flushPendingLog();
    ColliderEntry* live(Handle h);
    btVector3 velocityAt(const ColliderEntry& e, const btVector3& p) const;
    void deliverStep(std::vector<StepEvent>& events);
    void deliverContact(const StepEvent& ev, ColliderEntry& a, ColliderEntry& b);
    void step(float dt);

    // joints (BulletJoints.cpp)
    void enableJoint(platform::Joint& j);
    void disableJoint(platform::Joint& j);
    void buildJoints();                        // before the step: joints whose bodies are both in
    void releaseJointsOf(const BodyEntry& b);  // before a body goes
    void clearJoints();
    void regroupJointedBodies();  // after joints took hold or let go

    // ray casts (BulletRays.cpp)
    void prepareQueries();
    bool accepts(const RayState& r, const ColliderEntry& e) const;
    bool testShape(const RayState& r, const ColliderEntry& e, btCollisionObject* owner,
                   const btTransform& pose, float tmax, float& t, btVector3& normal) const;
    void consider(RayState& r, ColliderEntry& e, btCollisionObject* owner, const btTransform& pose);
    void leaf(RayState& r, btBroadphaseProxy* proxy);
    void walk(RayState& r, const btDbvtNode* root);
    bool startRay(RayState& r, const Vector3& origin, const Vector3& direction, float maxDistance,
                  uint32_t mask, platform::QueryTriggers triggers, bool all);
    platform::RaycastHit hitRecord(const RayState& r, ColliderEntry& e, float t, const btVector3& n) const;
};

}  // namespace engine
