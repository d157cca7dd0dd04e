// The physics backend's ray casts: a walk over the broadphase trees, nearer child first, with exact
// tests for boxes, spheres, capsules and planes and Bullet's for height fields.
#include <algorithm>

#include "engine/physics/BulletState.h"

namespace engine {

namespace {

// Entry distance of the ray into an AABB within [0, tmax], or false.
inline bool slab(const RayState& r, const btVector3& mn, const btVector3& mx, float tmax, float& tEnter) {
    // The interval starts as [0, tmax], so an origin inside the box gives an entry distance of 0.
    // tEnter is written only on success.
    float t0 = 0.0f, t1 = tmax;
    for (int i = 0; i < 3; ++i) {
        // The sign picks the face the ray reaches first on this axis. For a box from 2 to 4, a ray
        // from 6 going down the axis gives lo = (4 - 6) * -1 = 2 and hi = 4. On an axis the ray
        // does not move along, inv is huge, so an origin outside the two faces empties the
        // interval and one between them leaves it alone.
        const float lo = ((r.sign[i] ? mx[i] : mn[i]) - r.origin[i]) * r.inv[i];
        const float hi = ((r.sign[i] ? mn[i] : mx[i]) - r.origin[i]) * r.inv[i];
        if (lo > t0) t0 = lo;
        if (hi < t1) t1 = hi;
        // Strict, so a box entered exactly at tmax still counts; equal distances have to reach the
        // tie rule in consider.
        if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
}

// Keeps the nearest hit Bullet reports and turns its normal into world space. world must be set
// before the ray test runs, because a normal given in the shape's own space is rotated through it.
struct ClosestShapeHit : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    const btTransform* world = nullptr;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : world->getBasis() * r.m_hitNormalLocal;
        // The returned fraction becomes the limit for what Bullet tests next, so later hits have
        // to be at least as near.
        return r.m_hitFraction;
    }
};
}  // namespace

// Brings colliders and bounds up to date; startRay calls it before it walks the trees, since a
// collider with an outdated box could be skipped there.
void BulletPhysics::Impl::prepareQueries() {
    // Components that just joined are usually set up right after: read them before a query.
    if (fresh) syncFresh();
    flushDirty();
    // The flag makes the first query after a change pay for the refresh, and later ones skip it
    // until it is set again.
    if (aabbsStale) {
        aabbsStale = false;
        for (BodyEntry* b : bodyList)
            if (b->inWorld && b->body->isActive()) dynamics.updateSingleAabb(b->body.get());
    }
}

bool BulletPhysics::Impl::accepts(const RayState& r, const ColliderEntry& e) const {
    if (e.trigger() && !r.triggers) return false;
    const int layer = e.collider->gameObject().layer();
    // The range check comes before the shift, which is undefined for a negative count or one of 32
    // and more. A mask of 5 accepts layers 0 and 2.
    return layer >= 0 && layer < 32 && (r.mask & (1u << layer));
}

// The ray against one shape at `pose`; t within [0, tmax].
bool BulletPhysics::Impl::testShape(const RayState& r, const ColliderEntry& e, btCollisionObject* owner,
                                    const btTransform& pose, float tmax, float& t, btVector3& normal) const {
    // The cases work in the shape's own space where that is simpler. A rotation keeps lengths, so
    // t found there is also the world distance, and just the normal has to be turned back.
    switch (e.shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btMatrix3x3& R = pose.getBasis();
            const btVector3 o = (r.origin - pose.getOrigin()) * R;  // R^T (o - p)
            const btVector3 d = r.dir * R;
            float t0 = -BT_LARGE_FLOAT, t1 = BT_LARGE_FLOAT;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                const float h = e.half[i];
                // Nearly parallel to this pair of faces: dividing would give huge or undefined
                // values, so the origin must already lie between them.
                if (std::fabs(d[i]) < 1e-12f) {
                    if (o[i] < -h || o[i] > h) return false;
                    continue;
                }
                const float inv = 1.0f / d[i];
                float lo = (-h - o[i]) * inv, hi = (h - o[i]) * inv;
                if (lo > hi) std::swap(lo, hi);
                // The last axis to be entered is the face that is hit. With half size 1, origin -5
                // and direction +1, lo is 4 and hi is 6, so t is 4 and the normal on that axis is
                // -1.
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
            // With a unit direction the hit solves t*t + 2*b*t + c = 0, so the nearer root is -b -
            // sqrt(b*b - c). From 5 units off the centre of a sphere of radius 1, straight at it:
            // b = -5, c = 24, disc = 1, hit = 4.
            const float b = oc.dot(r.dir);
            const float c = oc.length2() - e.radius * e.radius;
            if (c < 0.0f) return false;  // inside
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
            // The point of the capsule's inner segment nearest to the origin; closer to it than
            // the radius means the ray starts inside, which is no hit.
            const float along = std::clamp(o[up], -hh, hh);
            if ((o - axis * along).length2() < rad * rad) return false;  // inside
            float best = BT_LARGE_FLOAT;
            btVector3 n(0, 0, 0);
            // The parts of origin and direction across the axis reduce the cylinder to a circle.
            // dp is shorter than 1 when the ray is tilted, so A stays in the formula.
            const btVector3 op = o - axis * o[up], dp = d - axis * d[up];
            const float A = dp.length2(), B = op.dot(dp), C = op.length2() - rad * rad;
            // A ray along the axis cannot enter through the side, and A would be a zero divisor;
            // the end spheres decide alone.
            if (A > 1e-12f) {
                const float disc = B * B - A * C;
                if (disc >= 0.0f) {
                    const float hit = (-B - std::sqrt(disc)) / A;
                    const float y = o[up] + hit * d[up];
                    // The side counts only between the two sphere centres. With radius 0.5, a
                    // level ray from 3 units off the axis straight at it has A = 1, B = -3, C =
                    // 8.75, which gives a hit at 2.5.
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
            // best is still BT_LARGE_FLOAT when nothing was hit, so this also turns away a miss,
            // provided tmax is smaller than that.
            if (best > tmax) return false;
            t = best;
            normal = R * n;
            return true;
        }
        case STATIC_PLANE_PROXYTYPE: {
            // The plane goes through the pose's origin with its local y axis as normal. From 2
            // above a level plane, straight down, denom is -1 and the hit is at 2.
            const btVector3 n = pose.getBasis() * btVector3(0, 1, 0);
            const float denom = n.dot(r.dir);
            if (denom >= 0.0f) return false;  // from behind or along it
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
            // slab gives the entry distance but not the exit, so the exit is worked out here. An
            // axis without movement sets no limit, as slab has already found the origin between
            // its faces.
            for (int i = 0; i < 3; ++i) {
                if (r.dir[i] == 0.0f) continue;
                const float far = ((r.sign[i] ? mn[i] : mx[i]) - r.origin[i]) * r.inv[i];
                t1 = std::min(t1, far);
            }
            // A little slack on both ends keeps hits on the bounds' faces.
            t0 = std::max(0.0f, t0 - 1e-3f);
            t1 = std::min(tmax, t1 + 1e-3f);
            // Written as a negation so that a NaN bound is refused too.
            if (!(t1 > t0)) return false;
            ClosestShapeHit cb;
            cb.world = &pose;
            const btTransform from(btQuaternion::getIdentity(), r.origin + r.dir * t0);
            const btTransform to(btQuaternion::getIdentity(), r.origin + r.dir * t1);
            btCollisionWorld::rayTestSingle(from, to, owner, e.shape.get(), pose, cb);
            if (!cb.hasHit()) return false;
            // Bullet's fraction is relative to the cut ray: with t0 = 4 and t1 = 10, a fraction of
            // 0.5 is a distance of 7.
            t = t0 + cb.m_closestHitFraction * (t1 - t0);
            if (t > tmax) return false;
            // A near-zero normal cannot be normalized, so the hit then faces back along the ray.
            normal = cb.normal.fuzzyZero() ? -r.dir : cb.normal.normalized();
            return true;
        }
    }
}

// Passes r.best as the reach, so a shape behind the closest hit so far is turned down inside
// testShape.
void BulletPhysics::Impl::consider(RayState& r, ColliderEntry& e, btCollisionObject* owner,
                                   const btTransform& pose) {
    if (!accepts(r, e)) return;
    float t;
    btVector3 n;
    if (!testShape(r, e, owner, pose, r.best, t, n)) return;
    // Collecting leaves r.best alone, so hits at any distance within reach are kept, in the order
    // of the walk and not by distance. r.hits must point to a list.
    if (r.all) {
        r.hits->emplace_back(t, e.id, &e, n);
        return;
    }
    // Equal distances go to the lower collider id, so the result does not depend on the order in
    // which the trees are walked.
    if (!r.hit || t < r.t || (t == r.t && e.id < r.hit->id)) {
        r.hit = &e;
        r.t = t;
        r.normal = n;
        r.best = t;
    }
}

void BulletPhysics::Impl::leaf(RayState& r, btBroadphaseProxy* proxy) {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // The user index tells what the user pointer points to, so it must be checked before the cast.
    // Objects of other kinds are passed over.
    if (o->getUserIndex() == kKindCollider) {
        consider(r, *static_cast<ColliderEntry*>(o->getUserPointer()), o, o->getWorldTransform());
    } else if (o->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyEntry*>(o->getUserPointer());
        const btTransform& w = o->getWorldTransform();
        // Parts of a compound are tested one by one, each at the body's pose combined with its own
        // local pose, so that the hit names the collider and not just the body.
        if (b->usesCompound) {
            for (ColliderEntry* e : b->solids) consider(r, *e, o, w * e->local);
        } else if (!b->solids.empty()) {
            consider(r, *b->solids[0], o, w);
        }
    }
}

void BulletPhysics::Impl::walk(RayState& r, const btDbvtNode* root) {
    if (!root) return;
    // The fixed array spares a heap allocation for ordinary trees; deeper ones spill into the
    // vector.
    const btDbvtNode* stack[128];
    std::vector<const btDbvtNode*> overflow;
    int top = 0;
    float enter;
    if (!slab(r, root->volume.Mins(), root->volume.Maxs(), r.best, enter)) return;
    stack[top++] = root;
    while (top > 0 || !overflow.empty()) {
        const btDbvtNode* n;
        // The vector fills only while the array is full, so its nodes are the newer ones. Taking
        // them first keeps the last-in, first-out order.
        if (!overflow.empty()) {
            n = overflow.back();
            overflow.pop_back();
        } else {
            n = stack[--top];
        }
        // Tested again because r.best may have shrunk since the node was pushed.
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

// Returns whether the ray was cast, not whether it hit something. It does not reset r.hit or
// r.hits, so the caller has to hand in a fresh state.
bool BulletPhysics::Impl::startRay(RayState& r, const Vector3& origin, const Vector3& direction,
                                   float maxDistance, uint32_t mask, platform::QueryTriggers triggers,
                                   bool all) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || maxDistance < 0.0f) return false;
    // A unit direction makes each t a world distance: (0, 0, 5) casts the same ray as (0, 0, 1).
    // The checks come before prepareQueries, so a refused ray does no syncing.
    const Vector3 d = direction.normalized();
    if (d.sqrMagnitude() == 0.0f) return false;
    prepareQueries();
    r.origin = bt(origin);
    r.dir = bt(d);
    for (int i = 0; i < 3; ++i) {
        // A large finite number stands in for infinity, since zero times infinity would be NaN in
        // slab when the origin lies on a face.
        r.inv[i] = r.dir[i] != 0.0f ? 1.0f / r.dir[i] : BT_LARGE_FLOAT;
        r.sign[i] = r.inv[i] < 0.0f;
    }
    // An infinite maxDistance is accepted and cut to kMaxRay here.
    r.best = std::min(maxDistance, kMaxRay);
    r.mask = mask;
    r.triggers = triggers == platform::QueryTriggers::Collide;
    r.all = all;
    // The broadphase keeps two trees, and an object may be in either. The closest hit from the
    // first already shortens the ray for the second.
    walk(r, broadphase.m_sets[0].m_root);
    walk(r, broadphase.m_sets[1].m_root);
    return true;
}

// r.dir has unit length, so t serves both to place the point and as the distance.
platform::RaycastHit BulletPhysics::Impl::hitRecord(const RayState& r, ColliderEntry& e, float t,
                                                    const btVector3& n) const {
    platform::RaycastHit h;
    h.point = vec(r.origin + r.dir * t);
    h.normal = vec(n);
    h.distance = t;
    h.collider = e.collider;
    return h;
}

}  // namespace engine
