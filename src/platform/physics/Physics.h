#pragma once
// Physics: ray casts, gravity and the service behind the physics components.
//
// Ray casts test the colliders that take part in physics (enabled, on active objects) against a
// ray from `origin` along `direction` (normalised here; a zero or non-finite direction hits
// nothing) up to `maxDistance` (at most 1e6 units). A collider whose object's layer is not in `layerMask` is
// skipped; the default mask takes every layer but 2 ("Ignore Raycast"). Triggers are skipped unless
// `triggers` is QueryTriggers::Collide. A ray that starts inside a box, sphere or capsule does not
// hit it.
// raycast returns the closest hit, or std::nullopt when nothing is hit (a hit at distance 0 is a
// hit); raycastAll returns every collider hit, once each, nearest first (ties by creation order).
// The form of raycastAll that fills a list the caller keeps (emptied first) allocates nothing once
// the list has room, for rays cast every frame.
// Poses that game code set reach the ray casts at the next physics step, or at once through
// syncTransforms(); colliders switched on or off are seen at once.
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collision.h"

namespace platform {

class Collider;
class Registry;
class Rigidbody;
class Transform;

enum class QueryTriggers { Ignore, Collide };

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Vector3 point;  // the world origin for an empty record
    Vector3 normal;
    float distance = 0.0f;
    Ref<Collider> collider;

    // The hit collider's Rigidbody (nullptr for a static collider) and transform (nullptr when empty).
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// The physics service of the running world (engine/physics implements it).
class PhysicsService : public Service {
  public:
    virtual std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction,
                                              float maxDistance, uint32_t layerMask,
                                              QueryTriggers triggers) = 0;
    virtual void raycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                            uint32_t layerMask, QueryTriggers triggers, std::vector<RaycastHit>& hits) = 0;
    virtual Vector3 gravity() const = 0;
    virtual void setGravity(const Vector3& g) = 0;
    // Pushes every pose set by game code into the simulation now.
    virtual void syncTransforms() = 0;

    // Called by the components.
    virtual void colliderEnabled(Collider& c) = 0;
    virtual void colliderDisabled(Collider& c) = 0;
    virtual void rigidbodyEnabled(Rigidbody& rb) = 0;
    virtual void rigidbodyDisabled(Rigidbody& rb) = 0;
    // The Rigidbody the collider currently moves with (nullptr: static or not taking part).
    virtual Rigidbody* bodyOf(const Collider& c) const = 0;
};

// The calls game code makes, forwarded to the running world's PhysicsService (with no world or no
// service, ray casts hit nothing).
class Physics {
  public:
    static std::optional<RaycastHit> raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = kInfinity,
                                             uint32_t layerMask = kDefaultRaycastLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore);
    static std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kInfinity,
                                             uint32_t layerMask = kDefaultRaycastLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore) {
        return raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
    }
    // The same with a bool result; `hit` is set to the hit, or to an empty record on a miss.
    static bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<RaycastHit> raycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);
    static void raycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                           float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore);
    static Vector3 gravity();
    static void setGravity(const Vector3& g);
    static void syncTransforms();
    // The mask of one layer.
    static constexpr uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
};

void registerPhysics(Registry& registry);

}  // namespace platform
