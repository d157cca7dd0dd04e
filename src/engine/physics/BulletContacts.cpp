// The physics backend's pairs and events: trigger overlaps tested in the near callback, contacts
// read from Bullet's manifolds, compared with the last step's pairs and delivered in a fixed order;
// the step itself.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>

#include "engine/physics/BulletState.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// Overlap of two convex shapes: the separation (negative when they overlap; for separated boxes a
// lower bound of the distance).
float boxBoxSeparation(const btVector3& ha, const btTransform& ta, const btVector3& hb,
                       const btTransform& tb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    const btVector3 t = tb.getOrigin() - ta.getOrigin();
    btVector3 ax[3] = {A.getColumn(0), A.getColumn(1), A.getColumn(2)};
    btVector3 bx[3] = {B.getColumn(0), B.getColumn(1), B.getColumn(2)};
    // Separating axis test: along each direction the gap is the distance between the centres less
    // both half widths, and the largest gap wins. Two boxes of half size 1 set 3 apart along x
    // give 1; at 1.5 apart they give -0.5, an overlap.
    float worst = -BT_LARGE_FLOAT;
    auto axis = [&](const btVector3& l) {
        const float ra = ha[0] * std::fabs(l.dot(ax[0])) + ha[1] * std::fabs(l.dot(ax[1])) +
                         ha[2] * std::fabs(l.dot(ax[2]));
        const float rb = hb[0] * std::fabs(l.dot(bx[0])) + hb[1] * std::fabs(l.dot(bx[1])) +
                         hb[2] * std::fabs(l.dot(bx[2]));
        worst = std::max(worst, std::fabs(t.dot(l)) - ra - rb);
    };
    for (int i = 0; i < 3; ++i) axis(ax[i]);
    for (int i = 0; i < 3; ++i) axis(bx[i]);
    // One face direction with a gap already proves the boxes apart, so the nine edge directions
    // are skipped.
    if (worst > 0.0f) return worst;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            btVector3 l = ax[i].cross(bx[j]);
            const float len = l.length();
            // Parallel edges give a cross product near zero that cannot be normalised, and the
            // face directions cover that case. The others are divided by their length so that the
            // result is a distance.
            if (len < 1e-5f) continue;
            axis(l / len);
        }
    return worst;
}

float sphereBoxSeparation(const btVector3& c, float r, const btVector3& h, const btTransform& tb) {
    // A vector times the matrix applies the inverse rotation, which brings the sphere's centre
    // into the box's own axes. `q` is the nearest point of the box. With half size 1 and radius
    // 0.25, a centre at x = 1.5 gives 0.5 - 0.25 = 0.25.
    const btVector3 p = (c - tb.getOrigin()) * tb.getBasis();
    const btVector3 q(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                      std::clamp(p.z(), -h.z(), h.z()));
    const float outside = (p - q).length();
    if (outside > 0.0f) return outside - r;
    // The centre is inside, so the nearest face sets the depth: half size 1, centre at x = 0.8 and
    // radius 0.5 give -0.2 - 0.5 = -0.7.
    const float inside =
        std::min({h.x() - std::fabs(p.x()), h.y() - std::fabs(p.y()), h.z() - std::fabs(p.z())});
    return -inside - r;
}

// Keeps the smallest distance reported. If the detector reports nothing it stays at the large
// start value, which counts as far apart.
struct DepthResult : btDiscreteCollisionDetectorInterface::Result {
    float depth = BT_LARGE_FLOAT;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar d) override {
        depth = std::min(depth, d);
    }
};

// Both shapes must be convex, as the casts are unchecked; nearCallback sends concave ones
// elsewhere. GJK measures the gap and EPA the depth once the shapes overlap.
float convexSeparation(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                       const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(static_cast<const btConvexShape*>(a), static_cast<const btConvexShape*>(b),
                          &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    DepthResult r;
    gjk.getClosestPoints(in, r, nullptr);
    return r.depth;
}

}  // namespace

ColliderEntry* BulletPhysics::Impl::colliderOf(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == kKindCollider) return static_cast<ColliderEntry*>(o->getUserPointer());
    if (o->getUserIndex() != kKindBody) return nullptr;
    auto* b = static_cast<BodyEntry*>(o->getUserPointer());
    // A body with no solids has just its placeholder sphere, which belongs to no collider. Without
    // a compound the index says nothing and the single solid is meant.
    if (b->solids.empty()) return nullptr;
    if (b->usesCompound && index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
    return b->solids[0];
}

// Pairs with a trigger only need to know whether the shapes overlap: they skip Bullet's contact
// generation (and its manifolds) and are tested here, every step, sleeping or not. Pairs with a
// height field or plane go the usual way.
void BulletPhysics::Impl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                       const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // The user index is checked first because the user pointer of a body leads to a BodyEntry, not
    // a ColliderEntry. A body object itself is never a trigger: attach gives its triggers objects
    // of their own.
    const bool trigger0 =
        o0->getUserIndex() == kKindCollider && static_cast<ColliderEntry*>(o0->getUserPointer())->trigger();
    const bool trigger1 =
        o1->getUserIndex() == kKindCollider && static_cast<ColliderEntry*>(o1->getUserPointer())->trigger();
    if ((trigger0 || trigger1) && !o0->getCollisionShape()->isConcave() &&
        !o1->getCollisionShape()->isConcave()) {
        static_cast<Impl*>(static_cast<Dispatcher&>(d).owner)->testTriggerPair(o0, o1);
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

template <class F>
void BulletPhysics::Impl::eachCollider(const btCollisionObject* o, F f) {
    // Calls `f` for each collider behind an object with its world pose. A collider's own object
    // already has the offset in its transform; a compound's children need their local pose applied
    // on top. A body holding just the placeholder yields nothing.
    if (o->getUserIndex() == kKindCollider) {
        f(static_cast<ColliderEntry*>(o->getUserPointer()), o->getWorldTransform());
    } else if (o->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        if (b->usesCompound) {
            for (ColliderEntry* e : b->solids) f(e, o->getWorldTransform() * e->local);
        } else if (!b->solids.empty()) {
            f(b->solids[0], o->getWorldTransform());
        }
    }
}

float BulletPhysics::Impl::separation(const ColliderEntry& a, const btTransform& ta, const ColliderEntry& b,
                                      const btTransform& tb) {
    // Boxes and spheres have cheap direct formulas. The mixed case swaps its arguments, as the
    // distance is the same from either side. The type comes from the Bullet shape, so a capsule
    // short enough to be built as a sphere is measured as one.
    const int sa = a.shape->getShapeType(), sb = b.shape->getShapeType();
    if (sa == BOX_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE)
        return boxBoxSeparation(a.half, ta, b.half, tb);
    if (sa == SPHERE_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE)
        return (ta.getOrigin() - tb.getOrigin()).length() - a.radius - b.radius;
    if (sa == SPHERE_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE)
        return sphereBoxSeparation(ta.getOrigin(), a.radius, b.half, tb);
    if (sa == BOX_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE)
        return sphereBoxSeparation(tb.getOrigin(), b.radius, a.half, ta);
    return convexSeparation(a.shape.get(), ta, b.shape.get(), tb);
}

void BulletPhysics::Impl::testTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1) {
    eachCollider(o0, [&](ColliderEntry* a, const btTransform& ta) {
        eachCollider(o1, [&](ColliderEntry* b, const btTransform& tb) {
            // A compound body can bring several solids here, and a pair needs at least one trigger
            // to be of interest.
            if (!a->trigger() && !b->trigger()) return;
            const float d = separation(*a, ta, *b, tb);
            // Pairs slightly apart are kept as well, up to kTriggerKeep, since stepPairs needs
            // them to decide whether an overlap goes on. The negated test also drops a NaN
            // distance.
            if (!(d < kTriggerKeep)) return;
            addTouch(triggerTouches, a, b, d, nullptr);
        });
    });
}

bool BulletPhysics::Impl::isCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kKindBody && static_cast<BodyEntry*>(o->getUserPointer())->usesCompound;
}

void BulletPhysics::Impl::addTouch(std::vector<Touch>& out, ColliderEntry* c0, ColliderEntry* c1,
                                   float distance, const btPersistentManifold* m) {
    // A collider does not touch itself, and the placeholder sphere has no collider. The lower id
    // always goes first, so ids 7 and 3 give the key {3, 7} whichever way Bullet ordered them; the
    // sorting and matching in stepPairs depend on this.
    if (!c0 || !c1 || c0 == c1) return;
    Touch t;
    const bool swapped = c0->id > c1->id;
    t.a = swapped ? c1 : c0;
    t.b = swapped ? c0 : c1;
    t.key = {t.a->id, t.b->id};
    t.distance = distance;
    t.manifold = m;
    out.push_back(t);
}

void BulletPhysics::Impl::gatherTouches() {
    // Starts from the trigger touches found during the step and hands the old list back as their
    // next buffer, so neither has to allocate again. Contacts are then added from the manifolds.
    touches.swap(triggerTouches);
    triggerTouches.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // A manifold stays while the bounds overlap, even when the shapes do not touch.
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Without a compound all points belong to the same two colliders, so one touch with the
        // smallest distance is enough. In a compound the points may lie on different children, so
        // each one is a touch of its own.
        if (!isCompound(o0) && !isCompound(o1)) {
            float d = m->getContactPoint(0).getDistance();
            for (int j = 1; j < points; ++j) d = std::min(d, m->getContactPoint(j).getDistance());
            addTouch(touches, colliderOf(o0, 0), colliderOf(o1, 0), d, m);
            continue;
        }
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            addTouch(touches, colliderOf(o0, pt.m_index0), colliderOf(o1, pt.m_index1), pt.getDistance(), m);
        }
    }
    // stepPairs needs equal keys side by side, and takes the first of each group as the deepest.
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        if (!(x.key == y.key)) return x.key < y.key;
        return x.distance < y.distance;
    });
}

// The contact points of one pair, from the manifolds that speak of it, appended to `out` deepest
// first.
void BulletPhysics::Impl::contactPoints(const Touch* first, const Touch* last,
                                        std::vector<ContactData>& out) const {
    // The pool is shared by the pairs of a step, so the sort at the end must leave the points
    // before `start` alone.
    const size_t start = out.size();
    for (const Touch* t = first; t != last; ++t) {
        bool seen = false;
        // A compound's manifold can appear several times in the range, once for each of its
        // points. It is read once, or its points would be doubled.
        for (const Touch* u = first; u != t; ++u) seen = seen || u->manifold == t->manifold;
        if (seen) continue;
        const btPersistentManifold* m = t->manifold;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // A compound's manifold may hold points of other children too. These match neither
            // order below and are skipped. The normal is turned where needed so that it points
            // from the pair's `b` towards its `a`.
            ColliderEntry* c0 = colliderOf(o0, pt.m_index0);
            ColliderEntry* c1 = colliderOf(o1, pt.m_index1);
            ContactData d;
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
    // A stable insertion sort: a pair has a handful of points, and it needs no buffer.
    for (size_t i = start + 1; i < out.size(); ++i)
        for (size_t j = i; j > start && out[j].distance < out[j - 1].distance; --j)
            std::swap(out[j], out[j - 1]);
}

// Walks two lists sorted by key, this step's touches and the last step's pairs, like a merge. With
// old trigger pairs {1,2} and {3,4} and overlapping trigger touches {1,2} and {5,6}, it gives a
// Stay for {1,2}, an Exit for {3,4} and an Enter for {5,6}.
void BulletPhysics::Impl::stepPairs(std::vector<StepEvent>& events) {
    std::vector<PairState>& next = nextPairs;
    next.clear();
    contactPool.clear();
    size_t pi = 0;
    for (size_t i = 0; i < touches.size();) {
        size_t j = i;
        while (j < touches.size() && touches[j].key == touches[i].key) ++j;
        const Touch& t = touches[i];  // the deepest point of the pair
        const bool trigger = t.a->trigger() || t.b->trigger();
        // Old pairs with a smaller key have no touch in this step, so they are over. Solid pairs
        // end silently, as there is no event for the end of a contact.
        while (pi < pairs.size() && pairs[pi].key < t.key) {
            if (pairs[pi].trigger) events.push_back(exitEvent(pairs[pi]));
            ++pi;
        }
        const bool was = pi < pairs.size() && pairs[pi].key == t.key;
        // Starting is stricter than staying, so a pair resting at the limit does not flicker. A
        // trigger starts at an overlap and lasts until the gap reaches kTriggerKeep; a contact
        // starts within kTouch and lasts while its manifold holds a point.
        const bool on = trigger ? (t.distance <= 0.0f || (was && t.distance < kTriggerKeep))
                                : (t.distance <= kTouch || was);
        if (on) {
            next.push_back({t.key, t.a, t.b, trigger});
            // Triggers report in every step they overlap, contacts just in the step they begin.
            if (trigger || !was) {
                StepEvent ev{trigger ? (was ? StepEvent::Stay : StepEvent::Enter) : StepEvent::Contact,
                             t.key,
                             t.a->handle,
                             t.b->handle,
                             {},
                             0,
                             0,
                             t.a,
                             t.b};
                if (!trigger) {
                    // An index into the pool is stored, not a pointer, because later pairs may
                    // make the pool grow and move.
                    ev.firstPoint = static_cast<uint32_t>(contactPool.size());
                    contactPoints(&touches[i], touches.data() + j, contactPool);
                    ev.points = static_cast<uint32_t>(contactPool.size()) - ev.firstPoint;
                }
                events.push_back(ev);
            }
        } else if (was && trigger) {
            events.push_back(exitEvent(pairs[pi]));
        }
        if (was) ++pi;
        i = j;
    }
    for (; pi < pairs.size(); ++pi)
        if (pairs[pi].trigger) events.push_back(exitEvent(pairs[pi]));
    // `next` was filled in key order, so `pairs` stays sorted for the next step's merge.
    pairs.swap(next);
    // Events go out grouped by kind, then by collider ids, so the order does not depend on
    // Bullet's.
    std::sort(events.begin(), events.end(), [](const StepEvent& x, const StepEvent& y) {
        if (x.kind != y.kind) return x.kind < y.kind;
        return x.key < y.key;
    });
}

// Notes both sides by handle, including the objects and bodies they belong to at this moment, so
// the exit can still be delivered after a hook has destroyed one of them. A side without a body
// keeps an empty handle. The pair's entries must still exist here.
BulletPhysics::Impl::StepEvent BulletPhysics::Impl::exitEvent(const PairState& p) {
    StepEvent ev{StepEvent::Exit, p.key, p.a->handle, p.b->handle, {}, 0, 0, p.a, p.b};
    ev.exit.a = p.a->handle;
    ev.exit.b = p.b->handle;
    ev.exit.aObject = p.a->collider->gameObject().handle();
    ev.exit.bObject = p.b->collider->gameObject().handle();
    if (p.a->body) ev.exit.aBody = p.a->body->rb->gameObject().handle();
    if (p.b->body) ev.exit.bBody = p.b->body->rb->gameObject().handle();
    return ev;
}

void BulletPhysics::Impl::logEvent(const char* kind, const ColliderEntry& a, const ColliderEntry& b) {
    logEvent(kind, a.collider->gameObject().name(), b.collider->gameObject().name());
}

// Event lines are built only while someone reads them (see BulletPhysics::recordEvents).
void BulletPhysics::Impl::logEvent(const char* kind, const std::string& a, const std::string& b) {
    if (!owner.recording_) return;
    logLine(std::string(kind) + " " + a + " " + b);
}

void BulletPhysics::Impl::logLine(std::string line) {
    auto& log = owner.eventLog_;
    // At the cap the older half goes in one move, so the cost is not paid for each line. The
    // reader's mark shifts along: with a cap of 100, a mark at 70 becomes 20 and one at 30 becomes
    // 0.
    if (log.size() >= kEventLogCap) {
        const size_t drop = kEventLogCap / 2;
        log.erase(log.begin(), log.begin() + drop);
        owner.mark_ = owner.mark_ > drop ? owner.mark_ - drop : 0;
    }
    log.push_back(std::move(line));
}

// The objects that hear of a collider's events: its own and its body's (when another).
void BulletPhysics::Impl::receiversOf(Handle object, Handle body, Receivers& out) {
    // There are two receivers at most, and a handle that no longer resolves adds none. When the
    // collider sits on the body's own object it is listed once, so its hooks do not run twice.
    out.count = 0;
    auto* o = static_cast<GameObject*>(HandleTable::resolve(object));
    auto* b = static_cast<GameObject*>(HandleTable::resolve(body));
    if (o) out.at[out.count++] = o;
    if (b && b != o) out.at[out.count++] = b;
}

template <class F>
void BulletPhysics::Impl::deliver(const Receivers& objects, uint32_t hook, const char* name, F call) {
    // The scratch list is taken while in use, so a delivery inside a hook gets its own.
    std::vector<Handle> handles;
    handles.swap(hookHandles);
    for (GameObject* o : objects) {
        // Handles are collected before the first call, since a hook may add or destroy components
        // and upset the list being walked. Components added meanwhile do not hear of this event.
        handles.clear();
        for (Component* c : o->components())
            if (c->type().isBehaviour && (c->type().hooks & hook)) handles.push_back(c->handle());
        for (Handle h : handles) {
            // Resolved and checked again right before the call: an earlier hook may have destroyed
            // or disabled this one.
            auto* c = static_cast<Component*>(HandleTable::resolve(h));
            if (!c) continue;
            auto* b = static_cast<Behaviour*>(c);
            if (!b->isActiveAndEnabled()) continue;
            world.guard(*b, name, [&] { call(*b); });
        }
    }
    handles.clear();
    // Gives the buffer back if it is larger than the one there now, which a nested delivery may
    // have left.
    if (handles.capacity() > hookHandles.capacity()) handles.swap(hookHandles);
}

void BulletPhysics::Impl::deliverExit(const QueuedExit& q) {
    auto* a = static_cast<Collider*>(HandleTable::resolve(q.a));
    auto* b = static_cast<Collider*>(HandleTable::resolve(q.b));
    Receivers recv;
    // A side hears of the exit as long as the other collider exists, because that collider is the
    // argument. Its own collider may be gone, as the receivers come from the stored object
    // handles.
    if (b) {
        receiversOf(q.aObject, q.aBody, recv);
        deliver(recv, platform::kHookTrigger, "onTriggerExit", [&](Behaviour& x) { x.onTriggerExit(*b); });
    }
    // `b` is looked up again because the hooks just called may have destroyed it.
    if (a && (b = static_cast<Collider*>(HandleTable::resolve(q.b)))) {
        receiversOf(q.bObject, q.bBody, recv);
        deliver(recv, platform::kHookTrigger, "onTriggerExit", [&](Behaviour& x) { x.onTriggerExit(*a); });
    }
}

// Delivers the queued exits. Outside a step (a collider destroyed at the end of a frame) their
// log lines wait for the next step, so a scene change can drop them with the scene.
void BulletPhysics::Impl::flushExits(bool inStep) {
    // A hook that leads back here returns at once. Exits it adds are still handled, since the
    // running loop reads the size anew on each turn.
    if (delivering) return;
    delivering = true;
    for (size_t i = 0; i < exits.size(); ++i) {
        // A copy, because a hook may add to `exits` and move its storage while this one is being
        // delivered.
        const QueuedExit q = exits[i];
        auto* a = static_cast<Collider*>(HandleTable::resolve(q.a));
        auto* b = static_cast<Collider*>(HandleTable::resolve(q.b));
        if (a && b && owner.recording_) {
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

void BulletPhysics::Impl::flushPendingLog() {
    for (std::string& l : pendingLog) logLine(std::move(l));
    pendingLog.clear();
}

// The entry of a collider still taking part, by handle.
ColliderEntry* BulletPhysics::Impl::live(Handle h) {
    auto* c = static_cast<Collider*>(HandleTable::resolve(h));
    if (!c) return nullptr;
    auto it = colliders.find(c);
    return it == colliders.end() ? nullptr : it->second.get();
}

// The same for the entry an event was made with: it is still the collider's unless the collider
// was switched off since (then looked up again: it may be back with a new entry).
ColliderEntry* BulletPhysics::Impl::live(ColliderEntry* e, Handle h) {
    // Saves the map lookup in the usual case. Reading `gone` is possible because step holds
    // entries that leave during delivery until the events are through.
    if (!e->gone && HandleTable::resolve(h) == e->collider) return e;
    return live(h);
}

// After the step a simulated body's speed already contains the bounce, so the speed noted before
// it is used. A kinematic body is not changed by contacts and gives its current one; a static
// collider gives zero. The turning part is the spin crossed with the arm: spin (0, 0, 2) at (1, 0,
// 0) from the centre adds (0, 2, 0).
btVector3 BulletPhysics::Impl::velocityAt(const ColliderEntry& e, const btVector3& p) const {
    if (!e.body) return {0, 0, 0};
    const BodyEntry& b = *e.body;
    if (b.kinematic) {
        const btRigidBody& r = *b.body;
        return r.getLinearVelocity() + r.getAngularVelocity().cross(p - r.getCenterOfMassPosition());
    }
    return b.preLin + b.preAng.cross(p - b.preCom);
}

void BulletPhysics::Impl::deliverStep(std::vector<StepEvent>& events) {
    Receivers recv;
    for (const StepEvent& ev : events) {
        // Exits use their stored handles and skip the check below, since they must arrive even
        // when a collider no longer takes part. The log line needs both names, so it is left out
        // if either is destroyed.
        if (ev.kind == StepEvent::Exit) {
            if (auto* a = static_cast<Collider*>(HandleTable::resolve(ev.exit.a)))
                if (auto* b = static_cast<Collider*>(HandleTable::resolve(ev.exit.b)))
                    logEvent("exit", a->gameObject().name(), b->gameObject().name());
            deliverExit(ev.exit);
            continue;
        }
        ColliderEntry* a = live(ev.ea, ev.a);
        ColliderEntry* b = live(ev.eb, ev.b);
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
        // Taken before the first side's hooks run, because these may destroy the object or detach
        // the collider from its body.
        const Handle bObj = cb->gameObject().handle();
        const Handle bBody = b->body ? b->body->rb->gameObject().handle() : Handle{};
        receiversOf(ca->gameObject().handle(), a->body ? a->body->rb->gameObject().handle() : Handle{}, recv);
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

void BulletPhysics::Impl::deliverContact(const StepEvent& ev, ColliderEntry& a, ColliderEntry& b) {
    const ContactData* points = contactPool.data() + ev.firstPoint;
    // The points are sorted deepest first, so the relative speed is measured at the deepest one.
    const btVector3 at = ev.points == 0 ? btVector3(0, 0, 0) : points[0].point;
    const btVector3 rel = velocityAt(b, at) - velocityAt(a, at);
    // The records live on between steps, so their contact lists keep their room.
    auto make = [&](platform::Collision& c, ColliderEntry& self, ColliderEntry& other, bool selfIsA) {
        c.collider = other.collider;
        c.gameObject = &other.collider->gameObject();
        c.rigidbody = other.body ? other.body->rb : nullptr;
        c.thisCollider = self.collider;
        // Each side gets the other's speed as seen from itself. If `b` falls at (0, -5, 0) onto a
        // static `a`, then `a` is told (0, -5, 0) and `b` is told (0, 5, 0).
        c.relativeVelocity = vec(selfIsA ? rel : -rel);
        c.contacts.clear();
        for (uint32_t i = 0; i < ev.points; ++i) {
            const ContactData& t = points[i];
            platform::ContactPoint p;
            p.point = vec(t.point);
            // The stored normal points from `b` to `a`; flipped for `b`, it points towards the
            // receiver on both sides.
            p.normal = vec(selfIsA ? t.normalOnB : -t.normalOnB);
            p.separation = t.distance;
            p.thisCollider = self.collider;
            p.otherCollider = other.collider;
            c.contacts.push_back(p);
        }
    };
    // Both records are filled before any hook runs, so the second side still gets the values of
    // the impact. The next contact overwrites them, so a hook must copy what it wants to keep.
    make(collisionA, a, b, true);
    make(collisionB, b, a, false);
    const platform::Collision& forA = collisionA;
    const platform::Collision& forB = collisionB;
    const Handle bObj = b.collider->gameObject().handle();
    const Handle bBody = b.body ? b.body->rb->gameObject().handle() : Handle{};
    Receivers recv;
    receiversOf(a.collider->gameObject().handle(), a.body ? a.body->rb->gameObject().handle() : Handle{},
                recv);
    deliver(recv, platform::kHookCollision, "onCollisionEnter",
            [&](Behaviour& x) { x.onCollisionEnter(forA); });
    if (HandleTable::resolve(ev.a) && HandleTable::resolve(ev.b)) {
        receiversOf(bObj, bBody, recv);
        deliver(recv, platform::kHookCollision, "onCollisionEnter",
                [&](Behaviour& x) { x.onCollisionEnter(forB); });
    }
}

void BulletPhysics::Impl::step(float dt) {
    // Lines left from between the steps go first, then the exits still queued, so the log stays in
    // order ahead of this step's events.
    flushPendingLog();
    flushExits(true);
    syncFromComponents();
    if (jointsWaiting) buildJoints();
    for (BodyEntry* b : bodyList) {
        if (b->kinematic) continue;
        const btRigidBody& r = *b->body;
        b->preLin = r.getLinearVelocity();
        // Adds the gravity this step will apply, so the noted speed is the one at impact: a body
        // at rest under -9.81 with dt 0.02 gets -0.1962. The linear factor keeps frozen axes at
        // zero.
        if (b->gravity) b->preLin += r.getGravity() * r.getLinearFactor() * dt;
        b->preAng = r.getAngularVelocity();
        b->preCom = r.getCenterOfMassPosition();
    }
    // Must come before the simulation, as nearCallback fills this list while it runs.
    triggerTouches.clear();
    // Zero substeps makes Bullet take one step of exactly dt, without splitting or saving up time.
    dynamics.stepSimulation(dt, 0, dt);
    aabbsStale = true;
    writeBack();
    gatherTouches();
    std::vector<StepEvent>& events = stepEvents;
    events.clear();
    stepPairs(events);
    // While this is set, flushExits returns at once, so exits queued by hooks wait until this
    // step's events are delivered and follow right after.
    delivering = true;
    deliverStep(events);
    delivering = false;
    flushExits(true);
    // Events and pairs hold bare pointers to entries, so those that left during delivery are given
    // up only now.
    for (auto& e : leftWhileDelivering) spareEntry(std::move(e));
    leftWhileDelivering.clear();
}

}  // namespace engine
