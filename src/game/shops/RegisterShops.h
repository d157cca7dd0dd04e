#pragma once
#include "platform/core/Registry.h"

namespace game {
// The weapon store, character creation, drone loadout and cash store.
void registerShops(platform::Registry& registry);
}  // namespace game
