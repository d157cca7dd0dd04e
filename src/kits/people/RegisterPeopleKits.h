#pragma once
// Registers the pedestrian and on-foot kits with the effects, touch-drag and advertising kits.
#include "platform/core/Registry.h"

namespace kits {
void registerPeopleKits(platform::Registry& registry);
}  // namespace kits
