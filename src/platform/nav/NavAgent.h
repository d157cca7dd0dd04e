#pragma once
// NavAgent: moves its object over the ground toward a destination.
//
// The headless navigation is a straight-line mover: there is no mesh, so the path from the agent
// to its destination is the straight segment between them, walked on the horizontal plane.
//
// Each per-frame step, while the agent is enabled, active, has a path and is not stopped:
//   - the horizontal offset to `destination` is measured (the height difference is ignored);
//   - if it is at most `stoppingDistance`, the agent stands still (it has arrived; `hasPath`
//     stays true until resetPath or a new destination);
//   - otherwise the object moves `speed` x deltaTime (game time) along that offset, never past the
//     point that lies `stoppingDistance` short of the destination, keeps its own height, and turns
//     (yaw only) to face its direction of travel.
// `velocity()` reports the last step's movement per second (zero when standing).
//
// Height: by default the agent keeps its own height. With `followGround`, after each move it casts
// a ray straight down from `groundProbe` units above its new position, 2 x groundProbe long,
// against the default ray-cast layers (triggers ignored); the nearest hit on a collider that is not
// on the agent's own object or below it sets its height to the hit point's + `baseOffset`. With
// nothing below within reach (or no physics) it keeps its height.
//
// Setting `destination` in content does not start a walk by itself; content that wants one also
// sets `hasPath: true`. Code calls setDestination().
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector3.h"

namespace platform {

class NavAgent : public Behaviour {
  public:
    Vector3 destination;
    float speed = 3.5f;             // units per second of game time
    float stoppingDistance = 0.0f;  // arrives this far from the destination
    bool isStopped = false;         // holds still but keeps its path
    bool hasPath = false;           // a destination was given and not reset
    bool followGround = false;      // stand on the colliders below instead of keeping the height
    float groundProbe = 2.0f;       // how far above and below the ground is looked for
    float baseOffset = 0.0f;        // height of the object's origin above the ground

    static void reflect(Reflect<NavAgent>& r);

    // Heads for `point` from the next step on.
    void setDestination(const Vector3& point);
    void SetDestination(const Vector3& point) { setDestination(point); }
    // Forgets the destination: the agent stands.
    void resetPath();
    // Horizontal distance to the destination; 0 without a path.
    float remainingDistance() const;
    // True when the agent has a path and stands within stoppingDistance of its end.
    bool arrived() const;
    const Vector3& velocity() const { return velocity_; }

    void update() override;

  private:
    void standOnGround();
    Vector3 velocity_;
};

void registerNav(Registry& registry);

}  // namespace platform
