/*
 * Keeps two separate tallies for a line's trigger, one for rivals and one for the player, both
 * cleared at start.
 */
#include "game/racing/Lapcounter.h"

#include "game/racing/CrossingLine.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void Lapcounter::reflect(Reflect<Lapcounter>& r) {
    r.field("positioncounter", &Lapcounter::positioncounter).field("lapcounter", &Lapcounter::lapcounter);
}

void Lapcounter::start() {
    positioncounter = 0;
    lapcounter = 0;
}

void Lapcounter::onTriggerEnter(Collider& car) {
    if (car.compareTag("Rival"))
        ++positioncounter;
    else if (car.compareTag("Player")) {
        // Only the player is put to the CrossingLine's test; rivals count on each entry, and a
        // line without the component counts the player's too.
        if (auto* line = gameObject().getComponent<CrossingLine>())
            if (!line->enters(car.gameObject())) return;
        ++lapcounter;
    }
}

}  // namespace game
