/*
 * Exposes the handler's two settings to reflection; FootStepTrigger reads them to name a surface.
 */
#include "game/camera/FootStepHandler.h"

namespace game {

void FootStepHandler::reflect(platform::Reflect<FootStepHandler>& r) {
    r.field("materialIndex", &FootStepHandler::materialIndex)
        .field("stepHandleType", &FootStepHandler::stepHandleType);
}

}  // namespace game
