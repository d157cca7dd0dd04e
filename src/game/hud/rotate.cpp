/*
 * Turns the referenced podium, not this component's own object, by a fixed local z step per
 * update.
 */
#include "game/hud/rotate.h"

#include "platform/core/Transform.h"

namespace game {

using namespace platform;

void rotate::reflect(Reflect<rotate>& r) {
    r.field("podium", &rotate::podium);
}

void rotate::update() {
    podium->transform().rotate(Vector3(0.0f, 0.0f, kDegreesPerFrame), Space::Self);
}

}  // namespace game
