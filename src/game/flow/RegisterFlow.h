#pragma once
#include "platform/core/Registry.h"

namespace game {
// The game flow: progress, the mission state manager, panels, the mission menus and the launch chain.
void registerFlow(platform::Registry& registry);
}  // namespace game
