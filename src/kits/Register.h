#pragma once
#include "platform/core/Registry.h"

namespace kits {
// Registers every kit component type with the registry.
void registerKits(platform::Registry& registry);
}  // namespace kits
