#pragma once
#include "platform/core/Registry.h"

namespace game {
// Enemies, shooters, the defence mission, the player's health and ragdolls.
void registerCombat(platform::Registry& registry);
}  // namespace game
