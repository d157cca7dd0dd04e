#pragma once
// BulletPhysics: the physics backend of a world, on Bullet (discrete dynamics world, dbvt broadphase).
//
// Each physics step (frame step 4, after fixedUpdate):
//   1. trigger exits queued by colliders that were switched off since the last step go out;
//   2. bodies whose colliders or settings changed are rebuilt; poses that game code set (teleports,
//      lookAt, a scenario move) and shape values are read from the components (a height field's
//      samples only as TerrainCollider.h says); non-finite poses are
//      refused with one log line and the object is put back at its last pose; non-finite shape
//      values set by code (size, radius, height, center, the object's scale) are refused with one
//      log line and the collider keeps its last shape (one that joins with them is built from
//      finite stand-ins until they are mended); non-finite height samples count as 0;
//   3. Bullet steps by exactly the given time (one internal step, no interpolation);
//   4. simulated bodies write their pose and velocities back;
//   5. the overlapping pairs are read from Bullet's contact manifolds (so the cost follows the number
//      of touching pairs, not of colliders) and compared with the last step's: trigger entries, then
//      trigger stays, then trigger exits, then contacts go out, each group in the order of the pair's
//      collider creation ids (lower id first, and its side first).
// A pair of a trigger and another collider overlaps when their shapes intersect; two solid
// colliders touch when they are within 2 cm (where Bullet's solver starts to act on them). Bullet
// finds pairs before it moves the bodies, so a step's events describe the poses the step started
// from.
// Switching a collider off (or deactivating or destroying its object) ends its pairs: the exits are
// delivered at the next step, or at once when the collider is destroyed (the destroyed side's own
// behaviours are already switched off then and get nothing). A scene change drops everything
// without events.
//
// Ray casts walk the broadphase trees themselves, nearer child first, and shrink the ray to the
// closest hit so far; boxes, spheres, capsules and planes are tested exactly, height fields through
// Bullet on the part of the ray within the field's bounds (Bullet walks the grid cells along the
// whole ray otherwise).
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"

namespace engine {

class BulletPhysics final : public System, public platform::PhysicsService, public platform::JointService {
  public:
    explicit BulletPhysics(World& world);
    ~BulletPhysics() override;

    // The backend of `world`, or nullptr.
    static BulletPhysics* of(World& world);

    // System
    void physicsStep(World& world, float dt) override;
    void sceneChanged(World& world) override;
    void componentDestroyed(World& world, platform::Component& component) override;

    // PhysicsService
    std::optional<platform::RaycastHit> raycast(const platform::Vector3& origin,
                                                const platform::Vector3& direction, float maxDistance,
                                                uint32_t layerMask,
                                                platform::QueryTriggers triggers) override;
    std::vector<platform::RaycastHit> raycastAll(const platform::Vector3& origin,
                                                 const platform::Vector3& direction, float maxDistance,
                                                 uint32_t layerMask,
                                                 platform::QueryTriggers triggers) override;
    platform::Vector3 gravity() const override;
    void setGravity(const platform::Vector3& g) override;
    void syncTransforms() override;
    void colliderEnabled(platform::Collider& c) override;
    void colliderDisabled(platform::Collider& c) override;
    void rigidbodyEnabled(platform::Rigidbody& rb) override;
    void rigidbodyDisabled(platform::Rigidbody& rb) override;
    platform::Rigidbody* bodyOf(const platform::Collider& c) const override;
    // JointService (BulletJoints.cpp): Bullet cone-twist and hinge constraints.
    void jointEnabled(platform::Joint& joint) override;
    void jointDisabled(platform::Joint& joint) override;
    void ignoreCollisions(platform::Rigidbody& a, platform::Rigidbody& b) override;

    // Trigger entries and exits ("enter A B", "exit A B", by object name, the lower collider id
    // first) and contacts ("contact A B") in the order they went out. Trigger stays are not listed.
    std::vector<std::string> eventLog() const;
    // Events since the last mark (scenarios move it after every expect block).
    std::vector<std::string> eventsSinceMark() const;
    void mark();
    // Drops the events listed so far (a long run that reads none keeps the list from growing).
    void forgetEvents();

    // Counts for tests: colliders and bodies taking part, pairs overlapping or touching.
    size_t colliderCount() const;
    size_t bodyCount() const;
    size_t pairCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> eventLog_;
    size_t mark_ = 0;
};

// Adds the scenario step `push: {object: PATH, velocity: [x, y, z]}` (sets the Rigidbody's velocity)
// and the expectations
//   position: {PATH: [x, y, z], ..., tolerance: 0.01}   world positions, within the tolerance
//                                                       (per axis; default 0.01)
//   triggers: ["enter Player Zone", "exit Player Zone"]  exactly the trigger entries and exits since
//                                                       the last expect, in order; the two names of
//                                                       a pair may come in either order
//   contacts: ["Box Ground"]                            the same for contacts
// Teleports use the core `move` step: the backend reads the new pose before the next step.
void registerPhysicsScenarios();

}  // namespace engine
