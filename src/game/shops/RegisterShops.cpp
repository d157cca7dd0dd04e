/*
 * Registers the shop components, each under a string equal to its class name, so that scenes can
 * name them; LoadingPercentage3 is listed too, being implemented beside the weapon store it
 * follows.
 */
#include "game/shops/RegisterShops.h"

#include "game/shops/CharacterCreation.h"
#include "game/shops/DroneSpecs.h"
#include "game/shops/Store.h"
#include "game/shops/TouchWeaponStore.h"
#include "game/shops/WeaponShop.h"

namespace game {
void registerShops(platform::Registry& registry) {
    registry.component<TouchWeaponStore>("TouchWeaponStore");
    registry.component<WeaponShop>("WeaponShop");
    registry.component<CharacterCreation>("CharacterCreation");
    registry.component<DroneSpecs>("DroneSpecs");
    registry.component<Store>("Store");
    registry.component<LoadingPercentage3>("LoadingPercentage3");
}
}  // namespace game
