#include "game/missions/LastKillTarget.h"

#include "game/flow/gamplaymanager.h"

namespace game {

using namespace platform;

void LastKillTarget::reflect(Reflect<LastKillTarget>& r) {
    r.field("mainCamera", &LastKillTarget::mainCamera)
        .field("canvas1", &LastKillTarget::canvas1)
        .field("canvas2", &LastKillTarget::canvas2)
        .op("DeactivateMainCamera", &LastKillTarget::DeactivateMainCamera)
        .op("ActivateMainCamera", &LastKillTarget::ActivateMainCamera)
        // The kill and crash cameras reach it on the player and switch the follow camera with it.
        .needsTagged("Player", "LastKillTarget", "the kill and crash cameras find it on the player")
        .needsField("mainCamera", "it switches the follow camera off and on");
}

void LastKillTarget::DeactivateMainCamera() {
    mainCamera->setActive(false);
    hidePanelGroup(canvas1);
    hidePanelGroup(canvas2);
}

void LastKillTarget::ActivateMainCamera() {
    mainCamera->setActive(true);
    showPanelGroup(canvas1);
    showPanelGroup(canvas2);
}

}  // namespace game
