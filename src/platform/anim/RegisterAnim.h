#pragma once
#include "platform/core/Registry.h"

namespace platform {
// Registers the animation components (Animator).
void registerAnim(Registry& registry);
}  // namespace platform
