/*
 * Works out afresh in each late step whether the player could enter a vehicle, and writes the
 * answer as full or zero alpha. A missing kit, player or entering component counts as out of
 * reach.
 */
#include "game/hud/EnterReach.h"

#include "kits/vehicles/VehicleEntering.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

using namespace platform;

void EnterReach::reflect(Reflect<EnterReach>&) {}

bool EnterReach::inReach() {
    auto* kit = kits::VehicleKitManager::instance();
    GameObject* player = kit ? kit->playerObject() : nullptr;
    auto* entering = player ? player->getComponent<kits::VehicleEntering>() : nullptr;
    return entering && !entering->driving() && entering->nearestVehicle();
}

void EnterReach::lateUpdate() {
    if (auto* group = getComponent<CanvasGroup>()) group->alpha = inReach() ? 1.0f : 0.0f;
}

}  // namespace game
