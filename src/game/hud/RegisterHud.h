#pragma once
#include "platform/core/Registry.h"

namespace game {
// The HUD counters and the small utilities (screenshots, cursor lock, spinning podium).
void registerHud(platform::Registry& registry);
}  // namespace game
