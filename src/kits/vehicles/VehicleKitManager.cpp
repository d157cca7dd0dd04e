/*
 * Swaps between the on-foot and the vehicle camera, and passes control calls on to the vehicle
 * being driven. There is no separate driving flag: the enabled state of vehicleCamera says whether
 * the player drives, and its target says what. beginDriving() and endDriving() set both, and the
 * queries and input operations read them. update() ends a drive whose vehicle or driver has
 * disappeared.
 */
#include "kits/vehicles/VehicleKitManager.h"

#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleEntering.h"

namespace kits {

using platform::GameObject;

void VehicleKitManager::reflect(platform::Reflect<VehicleKitManager>& r) {
    r.field("vehicleCamera", &VehicleKitManager::vehicleCamera)
        .field("onFootCamera", &VehicleKitManager::onFootCamera)
        .field("deactivateOnFootCamera", &VehicleKitManager::deactivateOnFootCamera)
        .field("player", &VehicleKitManager::player)
        .op("EnterNearestVehicle", &VehicleKitManager::EnterNearestVehicle)
        .op("ExitVehicle", &VehicleKitManager::ExitVehicle)
        .op("SetThrottle", &VehicleKitManager::SetThrottle)
        .op("SetBrake", &VehicleKitManager::SetBrake)
        .op("SetSteering", &VehicleKitManager::SetSteering)
        .op("ShiftUp", &VehicleKitManager::ShiftUp)
        .op("ShiftDown", &VehicleKitManager::ShiftDown);
}

VehicleKitManager* VehicleKitManager::instance() {
    return platform::findObjectOfType<VehicleKitManager>();
}

// False when the scene has no manager, so callers need no check of their own.
bool VehicleKitManager::playerDriving() {
    VehicleKitManager* m = instance();
    return m && m->isPlayerDriving();
}

bool VehicleKitManager::isPlayerDriving() const {
    return vehicleCamera && vehicleCamera->enabled();
}

// Can be null even while driving, when the camera's target has been destroyed.
GameObject* VehicleKitManager::drivenVehicle() const {
    return isPlayerDriving() ? vehicleCamera->target.get() : nullptr;
}

// The tag search runs only while `player` is empty; its result is kept for later calls.
GameObject* VehicleKitManager::playerObject() {
    if (!player) player = platform::findWithTag("Player");
    return player.get();
}

namespace {
void switchCameras(GameObject& o, bool on) {
    for (platform::Camera* c : o.getComponents<platform::Camera>()) c->setEnabled(on);
}
}  // namespace

void VehicleKitManager::beginDriving(GameObject& vehicle, GameObject* driver) {
    // hasDriver_ remembers that a driver was given, so that an empty driver_ can later be told
    // apart from a drive begun without one.
    driver_ = driver;
    hasDriver_ = driver != nullptr;
    if (onFootCamera) {
        if (deactivateOnFootCamera) {
            onFootCamera->setActive(false);
        } else if (restedCameras_.empty()) {
            // Only cameras that are on are switched off and listed, so endDriving() does not turn
            // on one that was off before. A repeated call before endDriving() keeps the first
            // list.
            for (platform::Camera* c : onFootCamera->getComponents<platform::Camera>())
                if (c->enabled()) {
                    c->setEnabled(false);
                    restedCameras_.emplace_back(c);
                }
        }
    }
    if (!vehicleCamera) return;
    vehicleCamera->gameObject().setActive(true);
    // The target is set before the camera is switched on and placed, so place() already has the
    // new vehicle to work from.
    vehicleCamera->follow(&vehicle);
    vehicleCamera->setEnabled(true);
    switchCameras(vehicleCamera->gameObject(), true);
    vehicleCamera->place();
}

void VehicleKitManager::endDriving() {
    if (vehicleCamera) {
        vehicleCamera->setEnabled(false);
        // Clearing the target also makes drivenVehicle() return null.
        vehicleCamera->target.reset();
        switchCameras(vehicleCamera->gameObject(), false);
    }
    if (onFootCamera && deactivateOnFootCamera) onFootCamera->setActive(true);
    for (auto& c : restedCameras_)
        if (c) c->setEnabled(true);
    restedCameras_.clear();
    driver_.reset();
    hasDriver_ = false;
}

void VehicleKitManager::update() {
    if (!isPlayerDriving()) return;
    const bool vehicleGone = !vehicleCamera->target;
    // A drive goes on while the target exists and the driver, if one was given, exists too. Target
    // present with no driver given continues; target present with a given driver destroyed ends.
    if (!vehicleGone && !(hasDriver_ && !driver_)) return;
    if (!vehicleGone)
        if (auto* c = vehicleCamera->target->getComponent<VehicleController>()) {
            // Stopped before endDriving(), which clears the target and with it the way to this
            // component. Otherwise the vehicle would keep running on its last inputs.
            c->setEnabled(false);
            c->release();
        }
    endDriving();
}

void VehicleKitManager::start() {
    // A camera that already has a target at the start is left as it is; if enabled, it counts as
    // driving.
    if (vehicleCamera && !vehicleCamera->target) {
        vehicleCamera->setEnabled(false);
        switchCameras(vehicleCamera->gameObject(), false);
    }
}

// Looks on the target object alone, which is enough because takeSeat() hands beginDriving() the
// object that holds the component.
VehicleController* VehicleKitManager::drivenController() const {
    GameObject* v = drivenVehicle();
    return v ? v->getComponent<VehicleController>() : nullptr;
}

void VehicleKitManager::EnterNearestVehicle() {
    if (GameObject* p = playerObject())
        if (auto* e = p->getComponent<VehicleEntering>()) e->EnterNearest();
}

// Goes through the player's own entering component, so the seat, the body parts and the cameras
// are all restored, not just the view.
void VehicleKitManager::ExitVehicle() {
    if (GameObject* p = playerObject())
        if (auto* e = p->getComponent<VehicleEntering>()) e->exit();
}

// Like the four operations below, this does nothing while the player is on foot, so on-screen
// controls may call it at any time.
void VehicleKitManager::SetThrottle(float v) {
    if (VehicleController* c = drivenController()) c->SetThrottle(v);
}
void VehicleKitManager::SetBrake(float v) {
    if (VehicleController* c = drivenController()) c->SetBrake(v);
}
void VehicleKitManager::SetSteering(float v) {
    if (VehicleController* c = drivenController()) c->SetSteering(v);
}
void VehicleKitManager::ShiftUp() {
    if (VehicleController* c = drivenController()) c->ShiftUp();
}
void VehicleKitManager::ShiftDown() {
    if (VehicleController* c = drivenController()) c->ShiftDown();
}

}  // namespace kits
