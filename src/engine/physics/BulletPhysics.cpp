#include "engine/physics/BulletPhysics.h"

#include <algorithm>
#include <cstring>

#include "engine/physics/BulletPool.h"
#include "engine/physics/BulletState.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// The physics library takes its memory from the pool from its first allocation on: installed
// while the program starts, before any world exists. Under the address sanitizer it keeps the
// heap's own allocator, so that a use of its memory after a free is still caught.
#if !defined(__SANITIZE_ADDRESS__)
[[maybe_unused]] const bool kPoolInstalled = (bullet::installPool(), true);
#endif
}  // namespace

BulletPhysics::Impl::Impl(World& w, BulletPhysics& o) : world(w), owner(o) {
    // A box on a plane gets several contact points per step, not just its deepest corner, so
    // a body sliding over a plain terrain stays on top of it instead of rocking into it.
    config.setPlaneConvexMultipointIterations();
    dynamics.setGravity(gravity);
    dynamics.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.owner = this;
    dispatcher.setNearCallback(&Impl::nearCallback);
    // Static colliders are read again only when their object (or one above it) changed.
    world.trackPoseChanges(true);
}

// ---- registration ------------------------------------------------------------------------------

void BulletPhysics::Impl::enableCollider(Collider& c) {
    if (colliders.count(&c)) return;
    // A collider switched off before left its map node and entry behind (a walker's feet switch
    // every stride): they are taken again, with the room their lists had.
    Colliders::node_type node;
    if (!spareNodes.empty()) {
        node = std::move(spareNodes.back());
        spareNodes.pop_back();
        node.key() = &c;
    }
    std::unique_ptr<ColliderEntry> e;
    if (!spareEntries.empty()) {
        e = std::move(spareEntries.back());
        spareEntries.pop_back();
    } else {
        e = std::make_unique<ColliderEntry>();
    }
    e->collider = &c;
    e->handle = c.handle();
    e->id = c.creationId();
    ColliderEntry& ref = *e;
    if (node) {
        node.mapped() = std::move(e);
        colliders.insert(std::move(node));
    } else {
        colliders.emplace(&c, std::move(e));
    }
    fresh = true;
    freshColliders.push_back(c.handle());
    buildShape(ref);
    attach(ref);
}

void BulletPhysics::Impl::disableCollider(Collider& c) {
    auto it = colliders.find(&c);
    if (it == colliders.end()) return;
    ColliderEntry& e = *it->second;
    endPairsOf(e);
    detach(e);
    Colliders::node_type node = colliders.extract(it);
    std::unique_ptr<ColliderEntry> owned = std::move(node.mapped());
    spareNodes.push_back(std::move(node));
    // Events still to be delivered in this step may name it: it goes after them.
    if (delivering) {
        owned->gone = true;
        leftWhileDelivering.push_back(std::move(owned));
    } else {
        spareEntry(std::move(owned));
    }
}

void BulletPhysics::Impl::spareEntry(std::unique_ptr<ColliderEntry> e) {
    std::vector<const Transform*> above = std::move(e->above);
    std::vector<float> heights = std::move(e->heights);
    *e = ColliderEntry{};  // its Bullet shape and object go
    above.clear();
    heights.clear();
    e->above = std::move(above);
    e->heights = std::move(heights);
    spareEntries.push_back(std::move(e));
}

// Ends every pair of the collider: their exits wait in the queue.
void BulletPhysics::Impl::endPairsOf(ColliderEntry& e) {
    auto gone = [&](const PairState& p) { return p.a == &e || p.b == &e; };
    for (const PairState& p : pairs) {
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
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), gone), pairs.end());
}

void BulletPhysics::Impl::enableBody(Rigidbody& rb) {
    if (bodies.count(&rb)) return;
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->handle = rb.handle();
    b->id = rb.creationId();
    BodyEntry& ref = *b;
    bodies.emplace(&rb, std::move(b));
    bodyList.push_back(&ref);
    fresh = true;
    markDirty(ref);
    reattachBelow(rb.gameObject());
}

void BulletPhysics::Impl::disableBody(Rigidbody& rb) {
    auto it = bodies.find(&rb);
    if (it == bodies.end()) return;
    BodyEntry& b = *it->second;
    releaseJointsOf(b);
    if (b.inWorld) dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
    std::vector<ColliderEntry*> members = b.solids;
    members.insert(members.end(), b.triggers.begin(), b.triggers.end());
    for (ColliderEntry* e : members) {
        endPairsOf(*e);  // the body's object heard their entries: it hears their ends
        removeObject(*e);
        e->body = nullptr;
    }
    eraseOne(bodyList, &b);
    auto owned = std::move(it->second);
    bodies.erase(it);
    std::sort(members.begin(), members.end(), [](auto* x, auto* y) { return x->id < y->id; });
    for (ColliderEntry* e : members) attach(*e);
}

// Every collider at or below `root` whose body changed moves to its new body.
void BulletPhysics::Impl::reattachBelow(GameObject& root) {
    std::vector<ColliderEntry*> moved;
    std::vector<Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (Component* comp : t->gameObject().components())
            if (auto* c = dynamic_cast<Collider*>(comp)) {
                auto it = colliders.find(c);
                if (it == colliders.end()) continue;
                Rigidbody* now = enabledBodyAbove(*this, *c);
                Rigidbody* was = it->second->body ? it->second->body->rb : nullptr;
                if (now != was) moved.push_back(it->second.get());
            }
        for (Transform* ch : t->children()) stack.push_back(ch);
    }
    std::sort(moved.begin(), moved.end(), [](auto* x, auto* y) { return x->id < y->id; });
    for (ColliderEntry* e : moved) {
        endPairsOf(*e);
        detach(*e);
        attach(*e);
    }
}

void BulletPhysics::Impl::clearAll() {
    clearJoints();
    pairs.clear();
    exits.clear();
    for (ColliderEntry* e : statics)
        if (e->object) dropStaticProxy(*e->object);
    for (BodyEntry* b : bodyList) {
        for (ColliderEntry* e : b->triggers)
            if (e->object) dynamics.removeCollisionObject(e->object.get());
        if (b->inWorld) dynamics.removeRigidBody(b->body.get());
    }
    colliders.clear();
    bodies.clear();
    statics.clear();
    staticShapes.clear();
    bodyList.clear();
    anyDirty = false;
}

// ---- poses -------------------------------------------------------------------------------------

void BulletPhysics::Impl::refuse(GameObject& o) {
    platform::log(o.path() + ": physics: refused a non-finite pose; the object keeps its last pose");
}

void BulletPhysics::Impl::refuseShape(ColliderEntry& e) {
    if (e.refusedShape) return;
    e.refusedShape = true;
    platform::log(e.collider->gameObject().path() +
                  ": physics: refused a non-finite shape value (size, radius, height, center or "
                  "scale); the collider keeps its last shape");
}

// A static collider moved by game code.
void BulletPhysics::Impl::syncStaticPose(ColliderEntry& e) {
    const Transform& t = e.collider->transform();
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    if (p == e.pos && q == e.rot) return;
    if (!finite(p) || !finite(q)) {
        refuse(e.collider->gameObject());
        const_cast<Transform&>(t).setPosition(e.pos);
        const_cast<Transform&>(t).setRotation(e.rot);
        e.pos = t.position();
        e.rot = t.rotation();
        return;
    }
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
bool BulletPhysics::Impl::unchanged(ColliderEntry* e, std::vector<ColliderEntry*>& rebuild,
                                    std::vector<ColliderEntry*>& reattach) {
    const bool same = unchangedValues(e, rebuild, reattach);
    noteShape(*e);
    return same;
}

bool BulletPhysics::Impl::unchangedValues(ColliderEntry* e, std::vector<ColliderEntry*>& rebuild,
                                          std::vector<ColliderEntry*>& reattach) {
    const Transform& t = e->collider->transform();
    bool moved = false;
    size_t depth = 0;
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
            return true;
        }
        e->refusedShape = false;
        rebuild.push_back(e);
        return false;
    }
    e->refusedShape = false;
    return true;
}

void BulletPhysics::Impl::applyChanges(const std::vector<ColliderEntry*>& rebuild,
                                       const std::vector<ColliderEntry*>& reattach) {
    for (ColliderEntry* e : reattach) {
        const ShapeKey now = keyOf(*e->collider);
        const bool reshape = !(now == e->key) && finiteKey(now);
        Rigidbody* was = e->body ? e->body->rb : nullptr;
        // A collider that changes body leaves its overlaps there and enters them anew.
        if ((reshape && e->trigger() != e->collider->isTrigger) ||
            enabledBodyAbove(*this, *e->collider) != was)
            endPairsOf(*e);
        detach(*e);
        if (reshape) buildShape(*e);
        attach(*e);
    }
    for (ColliderEntry* e : rebuild) {
        if (e->trigger() != e->collider->isTrigger) endPairsOf(*e);
        detach(*e);
        buildShape(*e);
        attach(*e);
    }
}

// Before a query: only what joined since the last sync (usually set up right after it joined).
void BulletPhysics::Impl::syncFresh() {
    fresh = false;
    std::vector<ColliderEntry*> rebuild, reattach;
    for (Handle h : freshColliders)
        if (ColliderEntry* e = live(h))
            if (unchanged(e, rebuild, reattach) && !e->body) syncStaticPose(*e);
    freshColliders.clear();
    applyChanges(rebuild, reattach);
    flushDirty();  // bodies that joined are built from their current values and pose
}

// A static collider to check in this sync (once).
void BulletPhysics::Impl::listForCheck(ColliderEntry* e) {
    if (e->body || e->seenRound == syncRound) return;
    e->seenRound = syncRound;
    recheck.push_back(e);
}

// The static colliders at or below objects whose pose, scale or parent changed since the last
// sync (walking down only where a static collider is watched).
void BulletPhysics::Impl::listMovedStatics() {
    world.takePoseChanges(moved);
    for (Transform* t : moved) {
        if (!t->poseWatched()) continue;
        walkStack.clear();
        walkStack.push_back(t);
        while (!walkStack.empty()) {
            Transform* n = walkStack.back();
            walkStack.pop_back();
            for (Component* comp : n->gameObject().components())
                if (Collider* c = asCollider(comp)) {
                    auto it = colliders.find(c);
                    if (it != colliders.end()) listForCheck(it->second.get());
                }
            for (Transform* ch : n->children())
                if (ch->poseWatched()) walkStack.push_back(ch);
        }
    }
}

void BulletPhysics::Impl::noteShape(const ColliderEntry& e) {
    if (e.body || e.slot >= statics.size() || statics[e.slot] != &e) return;
    StaticShape& s = staticShapes[e.slot];
    s.collider = e.collider;
    s.key = e.key;
    s.refused = e.refusedShape;
}

namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether a static collider's own shape values may differ from those its shape was built from (the
// object's scale is a pose change, seen through the change marks). Compared bit for bit: a value
// that only compares equal (0 and -0) lists the collider for the full check, which finds it unchanged.
bool valuesDiffer(const StaticShape& s) {
    const Collider& c = *s.collider;
    const ShapeKey& k = s.key;
    if (c.isTrigger != k.trigger || !sameBits(c.center, k.center)) return true;
    switch (k.kind) {
        case ColliderShape::Box:
            return !sameBits(static_cast<const platform::BoxCollider&>(c).size, k.dims);
        case ColliderShape::Sphere:
            return !sameBits(static_cast<const platform::SphereCollider&>(c).radius, k.dims.x);
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const platform::CapsuleCollider&>(c);
            return !(sameBits(cap.radius, k.dims.x) && sameBits(cap.height, k.dims.y) &&
                     static_cast<int>(cap.direction) == k.direction);
        }
        case ColliderShape::Terrain: {
            auto& t = static_cast<const platform::TerrainCollider&>(c);
            return !(sameBits(t.size.x, k.dims.x) && sameBits(t.size.z, k.dims.z) &&
                     t.resolution == k.resolution && t.heights.size() == k.samples);
        }
    }
    return true;
}
}  // namespace

// Reads what game code changed: shapes, hierarchy, body settings and poses.
void BulletPhysics::Impl::syncFromComponents() {
    fresh = false;
    // Colliders whose values or place in the hierarchy changed.
    rebuild.clear();
    reattach.clear();
    auto check = [&](ColliderEntry* e) { return unchanged(e, rebuild, reattach); };
    // Static colliders: those that joined, those below a changed object, and those whose shape
    // values differ from the built ones (fields game code may set at any time: compared every
    // step, without reading any pose); one pass over each (values, place, pose) in the order of
    // the static list. Those rebuilt below are placed as they are rebuilt.
    ++syncRound;
    recheck.clear();
    for (Handle h : freshColliders)
        if (ColliderEntry* e = live(h)) listForCheck(e);
    freshColliders.clear();
    listMovedStatics();
    const size_t n = staticShapes.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 32 < n) {
            // The values sit about 40 to 70 bytes into the collider: ask for both lines early.
            const char* ahead = reinterpret_cast<const char*>(staticShapes[i + 32].collider);
            __builtin_prefetch(ahead + 40);
            __builtin_prefetch(ahead + 72);
        }
        if (staticShapes[i].refused || valuesDiffer(staticShapes[i])) listForCheck(statics[i]);
    }
    std::sort(recheck.begin(), recheck.end(), [](auto* x, auto* y) { return x->slot < y->slot; });
    for (ColliderEntry* e : recheck)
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
            for (size_t k = 0; k < b->solids.size() && !b->dirty; ++k) {
                ColliderEntry* e = b->solids[k];
                if (&e->collider->gameObject() == &rb.gameObject()) continue;
                const btTransform now = relativeToBody(*e, *b);
                if (!finiteTransform(now) || now == e->local) continue;
                e->local = now;
                if (!b->usesCompound) {
                    markDirty(*b);
                } else {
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
    flushDirty();

    // Bodies: teleports, kinematic targets, velocities and forces.
    for (BodyEntry* b : bodyList) {
        Rigidbody& rb = *b->rb;
        Transform& t = rb.transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        btRigidBody& body = *b->body;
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
                    body.setInterpolationWorldTransform(pose);
                    body.activate(true);
                }
                placeTriggers(*b);
                dynamics.updateSingleAabb(&body);
            }
        }
        auto& pend = rb.pending();
        if (pend.any()) {
            if (!b->kinematic) {
                const btVector3 lf = body.getLinearFactor();
                if (pend.velocity) body.setLinearVelocity(bt(rb.velocity()) * lf);
                if (pend.angularVelocity)
                    body.setAngularVelocity(bt(rb.angularVelocity()) * body.getAngularFactor());
                const float invMass = body.getInvMass();
                btVector3 dv = bt(pend.velocityChange) + bt(pend.impulse) * invMass;
                if (!dv.fuzzyZero()) body.setLinearVelocity(body.getLinearVelocity() + dv * lf);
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
const std::vector<BodyEntry*>& BulletPhysics::Impl::writeOrder() {
    bool nested = false;
    for (BodyEntry* b : bodyList) nested = nested || b->rb->transform().parent();
    if (!nested) return bodyList;
    ordered.clear();
    for (BodyEntry* b : bodyList) {
        int depth = 0;
        for (const Transform* t = b->rb->transform().parent(); t; t = t->parent()) ++depth;
        ordered.emplace_back(depth, ordered.size(), b);
    }
    // By depth, then in list order (a stable sort without the buffer std::stable_sort takes).
    std::sort(ordered.begin(), ordered.end(), [](const auto& x, const auto& y) {
        return std::get<0>(x) != std::get<0>(y) ? std::get<0>(x) < std::get<0>(y)
                                                : std::get<1>(x) < std::get<1>(y);
    });
    orderedBodies.clear();
    for (auto& [d, i, b] : ordered) orderedBodies.push_back(b);
    return orderedBodies;
}

void BulletPhysics::Impl::writeBack() {
    for (BodyEntry* b : writeOrder()) {
        if (b->kinematic) {
            // The speed of the pose change over the step.
            b->rb->setSimulatedState(vec(b->body->getLinearVelocity()), vec(b->body->getAngularVelocity()),
                                     false);
            continue;
        }
        btRigidBody& body = *b->body;
        const bool sleeping = !body.isActive();
        if (!sleeping) {
            const btTransform& w = body.getWorldTransform();
            const Vector3 p = vec(w.getOrigin());
            const Quaternion q = quat(w.getRotation());
            if (!finite(p) || !finite(q)) {
                refuse(b->rb->gameObject());
                const btTransform back(bt(b->rot), bt(b->pos));
                body.setWorldTransform(back);
                body.setInterpolationWorldTransform(back);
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
        if (b->kinematic || !b->body->isActive()) continue;
        const Transform& t = b->rb->transform();
        b->pos = t.position();
        b->rot = t.rotation();
        placeTriggers(*b);
    }
}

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
        impl_->disableCollider(*c);
        // A scene freed whole hears no trigger exits: the other side may already be gone.
        if (world.freeingWholeScene())
            impl_->exits.clear();
        else
            impl_->flushExits(false);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(&component)) {
        impl_->disableBody(*rb);
    } else if (auto* j = dynamic_cast<platform::Joint*>(&component)) {
        impl_->disableJoint(*j);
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

void BulletPhysics::raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                               uint32_t layerMask, platform::QueryTriggers triggers,
                               std::vector<platform::RaycastHit>& out) {
    out.clear();
    RayState r;
    auto& hits = impl_->rayHits;
    hits.clear();
    r.hits = &hits;
    if (!impl_->startRay(r, origin, direction, maxDistance, layerMask, triggers, true)) return;
    std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) {
        if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) < std::get<0>(y);
        return std::get<1>(x) < std::get<1>(y);
    });
    for (auto& [t, id, e, n] : hits) out.push_back(impl_->hitRecord(r, *e, t, n));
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
