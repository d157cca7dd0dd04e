/*
 * Leads an agent round a closed route by polling for its arrival each frame. `waiting` holds
 * update() off until the timed NextPoint() clears it, so one arrival is counted and scheduled
 * once.
 */
#include "kits/people/PedestrianAI.h"

#include "platform/core/GameObject.h"

namespace kits {

using namespace platform;

void PedestrianAI::reflect(Reflect<PedestrianAI>& r) {
    r.field("points", &PedestrianAI::points)
        .field("waitAtPoint", &PedestrianAI::waitAtPoint)
        .field("current", &PedestrianAI::current)
        .field("agent", &PedestrianAI::agent)
        .field("waiting", &PedestrianAI::waiting)
        .field("arrivals", &PedestrianAI::arrivals)
        .op("NextPoint", &PedestrianAI::NextPoint);
}

void PedestrianAI::start() {
    if (!agent) agent = getComponent<NavAgent>();
    if (points.empty()) return;
    // A starting index outside the route, such as 5 with 3 points, falls back to the first point.
    if (current < 0 || current >= static_cast<int32_t>(points.size())) current = 0;
    headFor(current);
}

void PedestrianAI::update() {
    if (points.empty() || waiting || !agent) return;
    if (!agent->arrived()) return;
    ++arrivals;
    if (waitAtPoint > 0.0f) {
        waiting = true;
        invoke(&PedestrianAI::NextPoint, waitAtPoint);
        return;
    }
    NextPoint();
}

void PedestrianAI::NextPoint() {
    waiting = false;
    // The route may have been emptied during the wait, and the modulo below needs a nonzero size.
    if (points.empty()) return;
    current = (current + 1) % static_cast<int32_t>(points.size());
    headFor(current);
}

void PedestrianAI::onDestroy() {
    if (agent) agent->resetPath();
}

void PedestrianAI::headFor(int32_t index) {
    // The position is read once, so a point that moves later is not followed.
    agent->setDestination(points[static_cast<size_t>(index)]->transform().position());
}

}  // namespace kits
