#pragma once
// PedestrianAI: the walker brain of a passer-by. It sends its walking agent from point to point
// of its route, in order and then from the first again.
//
// Start step: the agent is the `agent` field or the NavAgent of the own object; with a route, the
// agent heads for points[current]. Each per-frame step, once the agent has arrived at the point
// (within its stopping distance), the walker waits `waitAtPoint` seconds of game time (none when
// 0) and then heads for the next point. Removing the component (the pedestrian's death removes
// it) leaves the agent without a path, so the body stands. Without points the pedestrian stands.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/nav/NavAgent.h"

namespace kits {

class PedestrianAI : public platform::Behaviour {
  public:
    std::vector<platform::Ref<platform::GameObject>> points;  // the route
    float waitAtPoint = 0.0f;                                 // seconds of game time
    int32_t current = 0;                                      // index of the point headed for
    platform::Ref<platform::NavAgent> agent;
    bool waiting = false;
    int32_t arrivals = 0;  // points reached so far

    static void reflect(platform::Reflect<PedestrianAI>& r);

    void start() override;
    void update() override;
    void onDestroy() override;
    // Heads for the next point of the route (after a wait, as a timed call).
    void NextPoint();

  private:
    void headFor(int32_t index);
};

}  // namespace kits
