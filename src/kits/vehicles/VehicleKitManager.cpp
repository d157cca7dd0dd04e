#include "kits/vehicles/VehicleKitManager.h"

namespace kits {

using platform::GameObject;

void VehicleKitManager::reflect(platform::Reflect<VehicleKitManager>& r) {
    r.field("vehicleCamera", &VehicleKitManager::vehicleCamera)
        .field("onFootCamera", &VehicleKitManager::onFootCamera)
        .field("deactivateOnFootCamera", &VehicleKitManager::deactivateOnFootCamera)
        .field("player", &VehicleKitManager::player);
}

VehicleKitManager* VehicleKitManager::instance() {
    return platform::findObjectOfType<VehicleKitManager>();
}

bool VehicleKitManager::playerDriving() {
    VehicleKitManager* m = instance();
    return m && m->isPlayerDriving();
}

bool VehicleKitManager::isPlayerDriving() const {
    return vehicleCamera && vehicleCamera->enabled();
}

GameObject* VehicleKitManager::drivenVehicle() const {
    return isPlayerDriving() ? vehicleCamera->target.get() : nullptr;
}

GameObject* VehicleKitManager::playerObject() {
    if (!player) player = platform::findWithTag("Player");
    return player.get();
}

void VehicleKitManager::beginDriving(GameObject& vehicle) {
    if (onFootCamera && deactivateOnFootCamera) onFootCamera->setActive(false);
    if (!vehicleCamera) return;
    vehicleCamera->gameObject().setActive(true);
    vehicleCamera->follow(&vehicle);
    vehicleCamera->setEnabled(true);
    vehicleCamera->place();
}

void VehicleKitManager::endDriving() {
    if (vehicleCamera) {
        vehicleCamera->setEnabled(false);
        vehicleCamera->target.reset();
    }
    if (onFootCamera && deactivateOnFootCamera) onFootCamera->setActive(true);
}

void VehicleKitManager::awake() {
    if (vehicleCamera && !vehicleCamera->target) vehicleCamera->setEnabled(false);
}

}  // namespace kits
