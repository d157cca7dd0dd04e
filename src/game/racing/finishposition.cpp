/*
 * Adds one to a count for each trigger entry by a collider tagged "Rival", with the count set to
 * zero at start.
 */
#include "game/racing/finishposition.h"

#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void finishposition::reflect(Reflect<finishposition>& r) {
    r.field("positioncounter", &finishposition::positioncounter);
}

void finishposition::start() {
    positioncounter = 0;
}

void finishposition::onTriggerEnter(Collider& pos) {
    if (pos.compareTag("Rival")) ++positioncounter;
}

}  // namespace game
