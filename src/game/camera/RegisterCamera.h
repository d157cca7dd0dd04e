#pragma once
#include "platform/core/Registry.h"

namespace game {
// The third-person camera, its states, footsteps and surfaces, and the collision relays.
void registerCamera(platform::Registry& registry);
}  // namespace game
