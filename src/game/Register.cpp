/*
 * Hands one registry, by reference, to six register functions in a fixed sequence and keeps no
 * state of its own, so additions land directly in the caller's registry.
 */
#include "game/Register.h"

#include "game/combat/RegisterCombat.h"
#include "game/flow/RegisterFlow.h"
#include "game/hud/RegisterHud.h"
#include "game/hud/RegisterMapHud.h"
#include "game/missions/RegisterMissions.h"
#include "game/shops/RegisterShops.h"

namespace game {
void registerGame(platform::Registry& registry) {
    // One folder after the other.
    registerFlow(registry);
    registerMissions(registry);
    registerShops(registry);
    registerCombat(registry);
    registerHud(registry);
    registerMapHud(registry);
}
}  // namespace game
