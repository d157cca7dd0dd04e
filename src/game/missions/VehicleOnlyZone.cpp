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
    // By index over the object's own list: switching a collider adds or removes no component.
    const auto& components = gameObject().components();
    for (size_t i = 0; i < components.size(); ++i)
        if (auto* c = dynamic_cast<Collider*>(components[i]); c && c->isTrigger && c->enabled() != open)
            c->setEnabled(open);
}

}  // namespace game
