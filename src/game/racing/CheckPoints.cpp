/*
 * Steps through the checkpoints by index: start shows the first, and each UpdateCheckPoint call
 * from a passed checkpoint raises counter, shows that one alone and sets its oneTime so that it
 * reacts to a vehicle.
 */
#include "game/racing/CheckPoints.h"

#include "game/racing/CheckPointsCleared.h"

namespace game {

using namespace platform;

void CheckPoints::reflect(Reflect<CheckPoints>& r) {
    r.field("counter", &CheckPoints::counter)
        .field("checkPoints", &CheckPoints::checkPoints)
        .field("checkPointsMap", &CheckPoints::checkPointsMap)
        .op("UpdateCheckPoint", &CheckPoints::UpdateCheckPoint);
}

void CheckPoints::start() {
    counter = 0;
    showOnly(0);
}

void CheckPoints::UpdateCheckPoint() {
    ++counter;
    // With three checkpoints, counter 3 matches no index: all are hidden, and the size check below
    // keeps the lookup in range.
    showOnly(counter);
    if (counter < static_cast<int64_t>(checkPoints.size()))
        if (auto* next = checkPoints[counter]->getComponent<CheckPointsCleared>()) next->oneTime = true;
}

void CheckPoints::showOnly(int64_t next) {
    for (size_t e = 0; e < checkPoints.size(); ++e) {
        const bool shown = static_cast<int64_t>(e) == next;
        checkPoints[e]->setActive(shown);
        // The map has a marker per checkpoint; a shorter map leaves the rest without one.
        if (e < checkPointsMap.size()) checkPointsMap[e]->setActive(shown);
    }
}

}  // namespace game
