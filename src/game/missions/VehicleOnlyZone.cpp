#include "game/missions/VehicleOnlyZone.h"

#include "kits/vehicles/VehicleKitManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

void VehicleOnlyZone::reflect(Reflect<VehicleOnlyZone>& r) {
    r.field("open", &VehicleOnlyZone::open);
}

void VehicleOnlyZone::onEnable() {
    follow();
}

void VehicleOnlyZone::fixedUpdate() {
    follow();
}

void VehicleOnlyZone::lateUpdate() {
    follow();
}

void VehicleOnlyZone::follow() {
    open = kits::VehicleKitManager::playerDriving();
    for (Collider* c : gameObject().getComponents<Collider>())
        if (c->isTrigger && c->enabled() != open) c->setEnabled(open);
}

}  // namespace game
