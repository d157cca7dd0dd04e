// The physics backend's shapes and bodies: a collider's shape from its values, static colliders
// and triggers as collision objects, bodies (one shape or a compound of their colliders) with their
// settings and constraints, rebuilt when they are marked dirty.
#include <algorithm>

#include "engine/physics/BulletState.h"
#include "platform/core/Log.h"

namespace engine {

// Walks from the collider's own transform up to the root and returns the first Rigidbody that has
// an entry in `bodies`. One without an entry is passed over and the search goes on above it, so
// the collider can still join a body higher up. Terrain gets nullptr at once and so becomes
// static: Bullet's planes and height fields are not made for moving bodies.
Rigidbody* BulletPhysics::Impl::enabledBodyAbove(Impl& s, const Collider& c) {
    if (c.isTerrain()) return nullptr;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (Component* comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp))
                if (s.bodies.count(rb)) return rb;
    return nullptr;
}

// Builds the collider's shape from its current values.
void BulletPhysics::Impl::buildShape(ColliderEntry& e) {
    Collider& c = *e.collider;
    // A body may still point at the old shape until it is rebuilt.
    if (e.shape) retired.push_back(std::move(e.shape));
    // Bullet's height field keeps a pointer to the samples instead of copying them, so the old
    // samples must live as long as the old shape. Moving the vector keeps its buffer at the same
    // address; flushDirty frees both.
    if (!e.heights.empty()) retiredHeights.push_back(std::move(e.heights));
    // The entry keeps the values as they were read, non-finite ones included. Repairs below go
    // into the copy `use`, which the shape is built from.
    e.key = keyOf(c);
    ShapeKey use = e.key;
    if (!finiteKey(use)) {
        // Joined with non-finite values: built from finite stand-ins instead.
        refuseShape(e);
        // Replaces bad components one by one and keeps the good ones: a scale of (2, NaN, 3)
        // becomes (2, 1, 3).
        auto fix = [](Vector3 v, float bad) {
            return Vector3{std::isfinite(v.x) ? v.x : bad, std::isfinite(v.y) ? v.y : bad,
                           std::isfinite(v.z) ? v.z : bad};
        };
        use.center = fix(use.center, 0.0f);
        use.dims = fix(use.dims, kMinDimension);
        use.scale = fix(use.scale, 1.0f);
    }
    // Sizes take the scale without its sign, the centre takes it with its sign. With scale.x = -2,
    // a box of width 3 centred at x = 1 gets a half width of 3 and sits at x = -2: mirrored, but
    // never with a negative size.
    const Vector3 scale = absV(use.scale);
    const float maxScale = std::max({scale.x, scale.y, scale.z});
    Vector3 center = Vector3::scale(use.center, use.scale);
    e.offset = btTransform(btQuaternion::getIdentity(), bt(center));
    e.heights.clear();
    switch (e.key.kind) {
        case ColliderShape::Box: {
            Vector3 h = Vector3::scale(absV(use.dims), scale) * 0.5f;
            h = {std::max(h.x, kMinDimension), std::max(h.y, kMinDimension), std::max(h.z, kMinDimension)};
            e.half = bt(h);
            auto box = std::make_unique<btBoxShape>(e.half);
            // The margin follows the thinnest side so that it stays small against the box: a half
            // size of 0.1 gives 0.01, while 1.0 would give 0.1 and is capped at 0.04. `e.half`
            // stays the full half size, which the trigger tests in `separation` read.
            box->setMargin(std::min(0.04f, 0.1f * std::min({h.x, h.y, h.z})));
            e.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere: {
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 under scale
            // (1, 3, 2) becomes 1.5.
            e.radius = std::max(std::fabs(use.dims.x) * maxScale, kMinDimension);
            e.shape = std::make_unique<btSphereShape>(e.radius);
            break;
        }
        case ColliderShape::Capsule: {
            // The radius grows with the larger scale of the two axes across the capsule, the
            // length with the scale along it. The length counts both round ends, while Bullet
            // wants only the straight part: radius 0.5 and height 2 at scale 1 give r = 0.5 and
            // cyl = 1.
            const int axis = std::clamp(use.direction, 0, 2);
            float across = 0.0f;
            for (int i = 0; i < 3; ++i)
                if (i != axis) across = std::max(across, scale[i]);
            const float r = std::max(std::fabs(use.dims.x) * across, kMinDimension);
            const float len = std::fabs(use.dims.y) * scale[axis];
            const float cyl = len - 2.0f * r;
            // With no straight part left (radius 0.5, height 1 gives cyl = 0) the capsule is a
            // sphere. `e.radius` must be set here because `separation` picks its formula by
            // Bullet's shape type and reads the radius for spheres; real capsules take the general
            // convex test, which does not need it.
            if (cyl <= kMinDimension) {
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
            // At least two samples a side are needed because the spacing below divides by res - 1,
            // and the count must be res * res because Bullet reads that many through a bare
            // pointer. Anything else becomes a horizontal plane through the object; an empty field
            // does so without a log line.
            const bool field = !t.heights.empty() && res >= 2 &&
                               t.heights.size() == static_cast<size_t>(res) * static_cast<size_t>(res) &&
                               t.size.x > 0 && t.size.z > 0;
            if (!field) {
                if (!t.heights.empty())
                    platform::log(c.gameObject().path() +
                                  ": TerrainCollider: the height field does not match its resolution; "
                                  "using a plane");
                e.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
                break;
            }
            e.heights = t.heights;
            float lo = e.heights[0], hi = e.heights[0];
            for (float& h : e.heights) {
                if (!std::isfinite(h)) h = 0.0f;
                lo = std::min(lo, h);
                hi = std::max(hi, h);
            }
            // A flat field would have bounds without thickness, so its top is raised by a
            // millimetre. This also moves the middle of the bounds, which the offset below takes
            // into account.
            if (hi - lo < 1e-3f) hi = lo + 1e-3f;
            auto hf =
                std::make_unique<btHeightfieldTerrainShape>(res, res, e.heights.data(), lo, hi, 1, false);
            // `res` samples span res - 1 cells. A field 100 wide with 101 samples at scale 1 gets
            // a spacing of 1; with heights from 0 to 10 and the same depth, its offset becomes
            // (50, 5, 50), which puts its corner back at the object.
            const float sx = std::max(t.size.x * scale.x, kMinDimension) / static_cast<float>(res - 1);
            const float sz = std::max(t.size.z * scale.z, kMinDimension) / static_cast<float>(res - 1);
            const float sy = std::max(scale.y, kMinDimension);
            hf->setLocalScaling(btVector3(sx, sy, sz));
            // Bullet centres the field on its bounds; ours starts at the object.
            center =
                center + Vector3{t.size.x * scale.x * 0.5f, (lo + hi) * 0.5f * sy, t.size.z * scale.z * 0.5f};
            e.offset = btTransform(btQuaternion::getIdentity(), bt(center));
            e.shape = std::move(hf);
            break;
        }
    }
}

// The object's world pose; a non-finite one is refused and the object goes back to `pos`/`rot`
// (its last pose, or the origin for one never seen).
btTransform BulletPhysics::Impl::objectPose(const Transform& t, Vector3& pos, Quaternion& rot) {
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    if (finite(p) && finite(q)) {
        pos = p;
        rot = q;
    } else {
        // Position and rotation go back together even when only one of them is bad, so the pose in
        // use is one that was really seen, not a mix of two. The returned transform carries no
        // scale; that is already in the shape and its offset.
        refuse(t.gameObject());
        const_cast<Transform&>(t).setPosition(pos);
        const_cast<Transform&>(t).setRotation(rot);
    }
    return btTransform(bt(rot), bt(pos));
}

// The collider's pose relative to the body's object, through the local chain (exact, so an
// unchanged hierarchy gives the same bits every step).
btTransform BulletPhysics::Impl::relativeToBody(const ColliderEntry& e, const BodyEntry& b) const {
    const Transform* bodyT = &b.rb->transform();
    Vector3 p = Vector3::zero();
    Quaternion q = Quaternion::identity();
    // Each turn carries the point one level up: scaled, rotated, then moved by that transform. A
    // collider at (1, 0, 0) under a parent at (0, 2, 0) with scale 2 ends at (2, 2, 0). For a
    // collider on the body's own object the loop does nothing and the collider's offset alone
    // remains.
    for (const Transform* t = &e.collider->transform(); t && t != bodyT; t = t->parent()) {
        p = t->localPosition() + t->localRotation() * Vector3::scale(t->localScale(), p);
        q = t->localRotation() * q;
    }
    // Bullet's body transform has no scale, so the scale of the body's object, with all its
    // parents, is worked into the distance here.
    p = Vector3::scale(bodyT->lossyScale(), p);
    return btTransform(bt(q), bt(p)) * e.offset;
}

// Needs `e.shape` to be built already. The proxy must exist before wakeAround is called, which
// does nothing for an object without one.
void BulletPhysics::Impl::addStaticObject(ColliderEntry& e) {
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setUserIndex(kKindCollider);
    e.object->setUserPointer(&e);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    e.object->setFriction(0.6f);
    e.object->setWorldTransform(objectPose(e.collider->transform(), e.pos, e.rot) * e.offset);
    // Only in the broadphase, not in the world's object list: Bullet walks that list several
    // times a step (bounds, islands), and a static collider needs none of it. Its bounds are
    // set here and whenever it moves; pairs, islands and solver treat it as they would a listed
    // static object.
    btVector3 mn, mx;
    e.shape->getAabb(e.object->getWorldTransform(), mn, mx);
    // Static objects are masked out against each other, so no pair of two static colliders is
    // made, not even when one is a trigger.
    e.object->setBroadphaseHandle(broadphase.createProxy(
        mn, mx, e.shape->getShapeType(), e.object.get(), btBroadphaseProxy::StaticFilter,
        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, &dispatcher));
    e.object->setActivationState(ISLAND_SLEEPING);
    e.collider->transform().watchPose();
    wakeAround(*e.object);
    // `statics` and `staticShapes` grow and shrink together, so one slot number serves both. It
    // also lets removeObject find the entry without a search.
    e.slot = statics.size();
    statics.push_back(&e);
    staticShapes.emplace_back();
    noteShape(e);
}

// A body's trigger is an object of its own and not part of the body's shape, so it adds nothing to
// mass or contacts. It is kinematic because placeTriggers moves it by hand, and it never goes to
// sleep.
void BulletPhysics::Impl::addBodyTrigger(ColliderEntry& e) {
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setUserIndex(kKindCollider);
    e.object->setUserPointer(&e);
    e.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    e.object->setActivationState(DISABLE_DEACTIVATION);
    // Placed when its body is built.
    dynamics.addCollisionObject(e.object.get(), btBroadphaseProxy::SensorTrigger,
                                btBroadphaseProxy::AllFilter);
}

// Undoes by hand what addStaticObject did, since the world's own removal does not know these
// objects. Cached pairs refer to the proxy and are cleaned while it still exists.
void BulletPhysics::Impl::dropStaticProxy(btCollisionObject& o) {
    if (btBroadphaseProxy* bp = o.getBroadphaseHandle()) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(bp, &dispatcher);
        broadphase.destroyProxy(bp, &dispatcher);
        o.setBroadphaseHandle(nullptr);
    }
}

void BulletPhysics::Impl::removeObject(ColliderEntry& e) {
    if (!e.object) return;
    wakeAround(*e.object);
    // Read before anything is torn down: `e.body` must still be set for a body's trigger, or it
    // could be taken for a static one. Comparing the entry in the slot guards against a slot
    // number left from earlier.
    const bool isStatic = !e.body && e.slot < statics.size() && statics[e.slot] == &e;
    if (isStatic) {
        dropStaticProxy(*e.object);
        e.collider->transform().unwatchPose();
    } else {
        dynamics.removeCollisionObject(e.object.get());
    }
    e.object.reset();
    if (isStatic) {
        // Swap with the last: removing many (a scene going) stays linear.
        statics[e.slot] = statics.back();
        // The moved entry must learn its new place, or its own removal would later fail the slot
        // test. Removing B from [A, B, C, D] gives [A, D, C] with D's slot set to 1. For the last
        // entry this changes nothing.
        statics[e.slot]->slot = e.slot;
        statics.pop_back();
        staticShapes[e.slot] = staticShapes.back();
        staticShapes.pop_back();
    }
}

// Wakes simulated bodies whose bounds meet the object's (a static collider moved or went).
void BulletPhysics::Impl::wakeAround(btCollisionObject& o) {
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
    // Written with a negation so that NaN bounds land here too. A Bullet plane reports bounds of
    // about 1e18 a side, far above the 1e12 length allowed here.
    if (!(mn.length2() < 1e24f && mx.length2() < 1e24f)) {
        // Planes have no bounds worth walking: every simulated body may rest on one.
        for (BodyEntry* b : bodyList)
            if (b->inWorld && !b->kinematic) b->body->activate(true);
        return;
    }
    broadphase.aabbTest(mn, mx, waker);
}

// Puts a collider in the body it belongs to (or makes it static).
void BulletPhysics::Impl::attach(ColliderEntry& e) {
    Rigidbody* rb = enabledBodyAbove(*this, *e.collider);
    e.above.clear();
    for (const Transform* t = e.collider->transform().parent(); t; t = t->parent()) e.above.push_back(t);
    if (rb) {
        BodyEntry& b = *bodies.at(rb);
        e.body = &b;
        // A trigger gets its object now. A solid is only listed, because its shape enters the
        // world as part of the body when buildBody runs; until then the body is marked dirty.
        if (e.trigger()) {
            b.triggers.push_back(&e);
            addBodyTrigger(e);
        } else {
            b.solids.push_back(&e);
        }
        markDirty(b);
    } else {
        e.body = nullptr;
        addStaticObject(e);
    }
}

void BulletPhysics::Impl::detach(ColliderEntry& e) {
    if (e.body) {
        BodyEntry& b = *e.body;
        // Runs before `e.body` is cleared, since removeObject uses it to tell a trigger from a
        // static collider. A solid has no object of its own and leaves the world with the rebuild.
        removeObject(e);
        eraseOne(b.solids, &e);
        eraseOne(b.triggers, &e);
        markDirty(b);
        e.body = nullptr;
    } else {
        removeObject(e);
    }
}

// Defers the rebuild to flushDirty, so several changes to one body cost one rebuild.
void BulletPhysics::Impl::markDirty(BodyEntry& b) {
    b.dirty = true;
    anyDirty = true;
}

void BulletPhysics::Impl::buildBody(BodyEntry& b) {
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    // The body leaves the world before its shape, mass and flags change, because Bullet chooses
    // its filter group and lists from them when it is added. Its speeds are kept aside and given
    // back at the end.
    const bool wasIn = b.inWorld;
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    if (wasIn) {
        lin = b.body->getLinearVelocity();
        ang = b.body->getAngularVelocity();
        dynamics.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    // Child order in the compound follows `solids`, and colliderOf turns a child index straight
    // back into an entry of this list. Sorting by id makes that order independent of the order of
    // joining.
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
    // A body without solids still needs a shape, so it gets a tiny sphere. colliderOf and
    // eachCollider report nothing for it, so it causes no events. A single collider is used
    // directly only when it sits exactly at the body; any offset needs the compound.
    if (b.solids.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.01f);
        shape = b.placeholder.get();
    } else if (b.solids.size() == 1 && b.solids[0]->local == btTransform::getIdentity()) {
        shape = b.solids[0]->shape.get();
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (ColliderEntry* e : b.solids) b.compound->addChildShape(e->local, e->shape.get());
        shape = b.compound.get();
        b.usesCompound = true;
    }

    b.mass = rb.mass;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.constraints = rb.constraints;
    if (!std::isfinite(rb.mass) || !std::isfinite(rb.drag) || !std::isfinite(rb.angularDrag))
        platform::log(rb.gameObject().path() +
                      ": physics: refused a non-finite mass or drag; it counts as mass 1, drag 0");
    // Zero mass means immovable to Bullet, which suits a kinematic body but not a simulated one:
    // mass 0 there becomes 0.0001, and NaN becomes 1.
    const float mass = b.kinematic ? 0.0f : std::max(std::isfinite(rb.mass) ? rb.mass : 1.0f, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);

    const btTransform pose = objectPose(rb.transform(), b.pos, b.rot);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_startWorldTransform = pose;
        ci.m_friction = 0.6f;
        ci.m_restitution = 0.0f;
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserIndex(kKindBody);
        b.body->setUserPointer(&b);
        // On the first build the speeds come from the component and replace the zeros from above.
        // Its pending flags are cleared because those speeds are handed over below.
        lin = bt(rb.velocity());
        ang = bt(rb.angularVelocity());
        rb.pending().velocity = rb.pending().angularVelocity = false;
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
        b.body->setWorldTransform(pose);
        // A kinematic body keeps the pose of the last step there: its speed comes from the change.
        if (!b.kinematic) b.body->setInterpolationWorldTransform(pose);
    }
    // setMassProps marks a body of zero mass as static, so that mark is cleared before the
    // kinematic one is set.
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->setDamping(dampingOf(rb.drag), dampingOf(rb.angularDrag));
    applyConstraints(b);
    b.body->updateInertiaTensor();

    // Without this flag, adding the body to the world would overwrite its gravity. Gravity is set
    // once more after adding, as zero for bodies that should not fall.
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
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // A plain setActivationState does not leave DISABLE_DEACTIVATION, so a body that was
        // kinematic before needs the forced form to be able to sleep again. The factors then drop
        // speed along frozen axes: (3, 4, 0) with Y frozen becomes (3, 0, 0).
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->activate(true);
        b.body->setLinearVelocity(lin * b.body->getLinearFactor());
        b.body->setAngularVelocity(ang * b.body->getAngularFactor());
    }
    placeTriggers(b);
}

// Bullet multiplies the speed by (1 - damping) to the power dt, so 1 - exp(-drag) gives a decay of
// exp(-drag * dt) whatever the step length. Drag 1 gives about 0.632, leaving 0.368 of the speed
// after one second.
float BulletPhysics::Impl::dampingOf(float drag) {
    if (!std::isfinite(drag) || drag <= 0.0f) return 0.0f;
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

void BulletPhysics::Impl::applyConstraints(BodyEntry& b) {
    const RigidbodyConstraints c = b.constraints;
    using RC = RigidbodyConstraints;
    btVector3 lin(platform::hasFlag(c, RC::FreezePositionX) ? 0 : 1,
                  platform::hasFlag(c, RC::FreezePositionY) ? 0 : 1,
                  platform::hasFlag(c, RC::FreezePositionZ) ? 0 : 1);
    btVector3 ang(platform::hasFlag(c, RC::FreezeRotationX) ? 0 : 1,
                  platform::hasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                  platform::hasFlag(c, RC::FreezeRotationZ) ? 0 : 1);
    b.body->setLinearFactor(lin);
    b.body->setAngularFactor(ang);
}

void BulletPhysics::Impl::placeTriggers(BodyEntry& b) {
    if (b.triggers.empty()) return;
    const btTransform& w = b.body->getWorldTransform();
    for (ColliderEntry* e : b.triggers) {
        if (!e->object) continue;
        e->object->setWorldTransform(w * e->local);
        // Both transforms get the same pose, so no movement is implied between them. The bounds
        // are refreshed at once so that the broadphase finds pairs at the new place.
        e->object->setInterpolationWorldTransform(w * e->local);
        dynamics.updateSingleAabb(e->object.get());
    }
}

void BulletPhysics::Impl::flushDirty() {
    if (anyDirty) {
        // Cleared before the rebuilds, so that a mark set while they run is not lost. Sorting by
        // id keeps the order in which bodies enter the world repeatable.
        anyDirty = false;
        std::vector<BodyEntry*>& dirty = dirtyBodies;
        dirty.clear();
        for (BodyEntry* b : bodyList)
            if (b->dirty) dirty.push_back(b);
        std::sort(dirty.begin(), dirty.end(), [](auto* x, auto* y) { return x->id < y->id; });
        for (BodyEntry* b : dirty) buildBody(*b);
    }
    // By now the rebuilt bodies point at their new shapes. The shapes go before the height samples
    // they read from.
    retired.clear();
    retiredHeights.clear();
}

}  // namespace engine
