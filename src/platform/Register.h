#pragma once
#include "platform/core/Registry.h"

namespace platform {
// Registers the platform's own component and asset types.
void registerPlatform(Registry& registry);
}  // namespace platform
