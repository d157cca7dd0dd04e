/*
 * Turns a vehicle entering a checkpoint's trigger into progress, either by telling the parent
 * CheckPoints to move on or, at the end, by showing the level-cleared object.
 */
#include "game/racing/CheckPointsCleared.h"

#include "game/racing/CheckPoints.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void CheckPointsCleared::reflect(Reflect<CheckPointsCleared>& r) {
    r.field("oneTime", &CheckPointsCleared::oneTime)
        .field("levelClearedCheckPoint", &CheckPointsCleared::levelClearedCheckPoint);
}

void CheckPointsCleared::onTriggerEnter(Collider& other) {
    log(other.tag());
    if (!oneTime || !other.compareTag("Vehicle")) return;
    // The end returns before the parent lookup, so the chain's counter stays where it is.
    if (gameObject().name() == "EndPoint") {
        levelClearedCheckPoint->setActive(true);
        gameObject().setActive(false);
        return;
    }
    Ref<CheckPoints>(gameObject().getComponentInParent<CheckPoints>())->UpdateCheckPoint();
}

}  // namespace game
