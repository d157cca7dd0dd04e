#pragma once
#include "platform/core/Registry.h"

namespace platform {
// Registers the animation components (Animator, BoneLinks).
void registerAnim(Registry& registry);
}  // namespace platform
