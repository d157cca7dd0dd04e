#include "game/shops/RegisterShops.h"

#include "game/shops/TouchWeaponStore.h"

namespace game {
void registerShops(platform::Registry& registry) {
    registry.component<TouchWeaponStore>("TouchWeaponStore");
}
}  // namespace game
