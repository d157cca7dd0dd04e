#pragma once
#include "platform/core/Registry.h"

namespace game {
// The mini-maps, the dashboard and the vehicle seats.
void registerMapHud(platform::Registry& registry);
}  // namespace game
