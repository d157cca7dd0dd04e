#pragma once
// Registers the audio, render and device types (components, assets, enums) with the registry.
#include "platform/core/Registry.h"

namespace platform {

void registerServiceTypes(Registry& registry);

}  // namespace platform
