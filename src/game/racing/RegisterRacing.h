#pragma once
#include "platform/core/Registry.h"

namespace game {
// The racing game's components: menu and garage, level race, track race, clocks, checkpoints.
void registerRacing(platform::Registry& registry);
}  // namespace game
