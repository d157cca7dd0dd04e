/*
 * Prepares the drag reader once at start; no camera is moved here.
 */
#include "game/missions/CameraMovement.h"

namespace game {

using namespace platform;

void CameraMovement::reflect(Reflect<CameraMovement>& r) {
    r.field("touchScreen", &CameraMovement::touchScreen);
}

void CameraMovement::start() {
    touchScreen.initFullScreen();
}

}  // namespace game
