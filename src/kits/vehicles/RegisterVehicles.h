#pragma once
#include "platform/core/Registry.h"

namespace kits {
// Registers the vehicle kit: kit manager, cameras, driving components, entering, traffic.
void registerVehicles(platform::Registry& registry);
}  // namespace kits
