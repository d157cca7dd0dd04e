#pragma once
#include "platform/core/Registry.h"

namespace game {
// The mission scripts of the crime game.
void registerMissions(platform::Registry& registry);
}  // namespace game
