#include "game/racing/Lapcounter.h"

#include "game/racing/LapGates.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void Lapcounter::reflect(Reflect<Lapcounter>& r) {
    r.field("positioncounter", &Lapcounter::positioncounter).field("lapcounter", &Lapcounter::lapcounter);
}

void Lapcounter::start() {
    positioncounter = 0;
    lapcounter = 0;
    countedRound_ = 0;
}

void Lapcounter::onTriggerEnter(Collider& car) {
    if (car.compareTag("Rival"))
        ++positioncounter;
    else if (car.compareTag("Player")) {
        if (const auto* track = gameObject().getComponentInParent<LapGates>())
            if (!track->countCrossing(gameObject(), car.gameObject(), countedRound_)) return;
        ++lapcounter;
    }
}

}  // namespace game
