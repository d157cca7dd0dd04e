#include "game/Register.h"

#include "game/camera/RegisterCamera.h"
#include "game/flow/RegisterFlow.h"
#include "game/missions/RegisterMissions.h"
#include "game/shops/RegisterShops.h"

namespace game {
void registerGame(platform::Registry& registry) {
    // One folder after the other.
    registerFlow(registry);
    registerMissions(registry);
    registerShops(registry);
    registerCamera(registry);
}
}  // namespace game
