#pragma once
// TrafficCar: the path-following driving component of a traffic (AI) car. It drives only while
// enabled; mission scripts switch it on to send a car off and off to stop it.
//
// Each physics step while enabled and not finished, the car moves `speed` units per second toward
// waypoint `targetIndex` of `path` (unset: the TrafficPath on its own object or above it) and faces
// the direction it moves in (yaw only). Without a path it stays, and its start step says so in
// one log line. Reaching a waypoint within a step, it goes on toward the
// next with the rest of the step's distance. After the last waypoint it goes on with the first
// when `loop` is set; otherwise it stops there and `finished` becomes true.
// How it moves: a kinematic Rigidbody or an object without a body has its transform moved (the
// car takes the waypoints' heights); a simulated Rigidbody (see VehicleBody.h) gets the horizontal
// velocity that carries it there over the step, and its waypoints count on the ground plane (the
// height is left to the ground it drives on). Switched off,
// a moving body's travel is stopped once (its vertical velocity kept), so the car stops; the same
// happens once when it finishes its route or has no speed.
#include "kits/vehicles/TrafficPath.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

class TrafficCar : public platform::Behaviour {
  public:
    platform::Ref<TrafficPath> path;
    float speed = 8.0f;  // units per second
    bool loop = true;
    int32_t targetIndex = 0;
    bool finished = false;

    static void reflect(platform::Reflect<TrafficCar>& r);

    TrafficPath* route();

    void start() override;
    void onDisable() override;
    void fixedUpdate() override;

  private:
    bool halted_ = false;
};

}  // namespace kits
