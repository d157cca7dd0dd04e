#pragma once
#include "platform/core/Registry.h"

namespace game {
// Registers every game component type with the registry, one folder after the other.
void registerGame(platform::Registry& registry);
}  // namespace game
