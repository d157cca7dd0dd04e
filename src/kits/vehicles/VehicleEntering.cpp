/*
 * Moves the player between walking and driving, and undoes on the way out what it changed on the
 * way in. enter() settles which vehicle is meant and leaves the current one; it then calls
 * takeSeat() at once, or has a seated driver thrown out and leaves takeSeat() to the countdown in
 * update(). Parts switched off by rest() stay listed in rested_ until wake() brings them back.
 * `vehicle` is set at the end of takeSeat() and cleared at the end of exit().
 */
#include "kits/vehicles/VehicleEntering.h"

#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleKitManager.h"
#include "kits/vehicles/VehicleSeat.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace kits {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

void VehicleEntering::reflect(platform::Reflect<VehicleEntering>& r) {
    r.field("enterDistance", &VehicleEntering::enterDistance)
        .field("exitDistance", &VehicleEntering::exitDistance)
        .field("keyboard", &VehicleEntering::keyboard)
        .field("disableWhileDriving", &VehicleEntering::disableWhileDriving)
        .field("vehicle", &VehicleEntering::vehicle)
        .field("throwOutTime", &VehicleEntering::throwOutTime)
        .field("enteringVehicle", &VehicleEntering::enteringVehicle)
        .op("EnterNearest", &VehicleEntering::EnterNearest)
        .op("Enter", &VehicleEntering::Enter)
        .op("Exit", &VehicleEntering::Exit)
        .op("EjectDriver", &VehicleEntering::EjectDriver);
}

namespace {
// Walks the whole subtree, so a collider on a child of the player is found too. It has to run
// before the player is moved out of its walking state.
void collectBodyParts(GameObject& o, std::vector<platform::Behaviour*>& out) {
    for (platform::Component* c : o.components())
        if (dynamic_cast<platform::Collider*>(c) || dynamic_cast<platform::Rigidbody*>(c))
            out.push_back(static_cast<platform::Behaviour*>(c));
    for (platform::Transform* child : o.transform().children()) collectBodyParts(child->gameObject(), out);
}

// Entering, leaving and throwing out all resolve their object here, so a door or seat inside a
// vehicle leads each of them to the same component.
VehicleController* controllerOf(GameObject& o) {
    if (auto* c = o.getComponentInParent<VehicleController>()) return c;
    return o.getComponentInChildren<VehicleController>(true);
}
}  // namespace

void VehicleEntering::rest() {
    std::vector<platform::Behaviour*> parts;
    collectBodyParts(gameObject(), parts);
    for (auto& b : disableWhileDriving)
        if (b) parts.push_back(b.get());
    // Only parts that are on now are recorded, so something already off before the entry stays off
    // after wake(). A collider also named in disableWhileDriving is met twice but recorded once,
    // as it is off the second time.
    for (platform::Behaviour* b : parts)
        if (b->enabled()) {
            b->setEnabled(false);
            rested_.emplace_back(b);
        }
}

void VehicleEntering::wake() {
    for (auto& b : rested_)
        if (b) b->setEnabled(true);
    rested_.clear();
}

// The limit shrinks to the best distance so far: with enterDistance 5 and vehicles at 4, 4.5 and
// 3, the first and third are taken in turn and 3 wins. A vehicle exactly at the limit counts, and
// of two equally near the later created one is returned. The vehicle being driven is skipped, so a
// call while driving can only pick another.
VehicleController* VehicleEntering::nearestVehicle() const {
    const Vector3 at = transform().position();
    VehicleController* best = nullptr;
    float bestDistance = enterDistance;
    for (VehicleController* c : VehicleController::vehicles()) {
        GameObject& o = c->gameObject();
        if (!o.activeInHierarchy() || !o.isLive() || &o == vehicle.get()) continue;
        const float d = Vector3::distance(at, o.transform().position());
        if (d <= bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

bool VehicleEntering::enter(GameObject& target) {
    VehicleController* controller = controllerOf(target);
    if (!controller) {
        platform::log(gameObject().name() + ": cannot enter " + target.name() +
                      ": it has no driving component");
        return false;
    }
    GameObject& car = controller->gameObject();
    if (vehicle.get() == &car) return true;
    enteringVehicle.reset();
    if (vehicle) exit();

    const VehicleSeat seat = VehicleSeat::find(car, controller->bike);
    GameObject* seated = seat.driver();
    // setDriving(false) stands last because it acts: it runs only when another live driver sits
    // there. If it returns false there is no wait and the seat is taken at once.
    if (seated && seated != &gameObject() && !seated->isDestroying() && seat.setDriving(false)) {
        // Someone sits there: the seat throws them out first, the player gets in afterwards.
        enteringVehicle = &car;
        throwOutLeft_ = throwOutTime;
        return true;
    }
    return takeSeat(*controller);
}

bool VehicleEntering::takeSeat(VehicleController& controller) {
    GameObject& car = controller.gameObject();
    GameObject& player = gameObject();
    // The seat is looked up again because the delayed call from update() brings only the
    // controller.
    const VehicleSeat seat = VehicleSeat::find(car, controller.bike);
    // The on-foot parts rest first, so that the player's shape never joins the vehicle's.
    rest();
    // Under the vehicle, at the seat.
    player.transform().setParent(&car.transform(), true);
    const platform::Transform& sit = seat.sitPoint() ? seat.sitPoint()->transform() : car.transform();
    player.transform().setPosition(sit.position());
    player.transform().setRotation(sit.rotation());
    // The seat takes its driver.
    if (seat) seat.callEnter(&player);
    // Cameras.
    if (VehicleKitManager* m = VehicleKitManager::instance()) m->beginDriving(car, &player);
    // Driving.
    controller.release();
    // Inputs are cleared before this, so the vehicle does not start with a throttle or steering
    // value left from earlier.
    controller.setEnabled(true);
    vehicle = &car;
    return true;
}

bool VehicleEntering::exit() {
    enteringVehicle.reset();
    GameObject* car = vehicle.get();
    if (!car) {
        vehicle.reset();
        return false;
    }
    VehicleController* controller = controllerOf(*car);
    if (controller) {
        // Switched off before the player is moved, so the vehicle is no longer driven while its
        // driver gets out.
        controller->setEnabled(false);
        controller->release();
    }
    const VehicleSeat seat = VehicleSeat::find(*car, controller && controller->bike);
    if (seat) seat.callEnter(nullptr);

    platform::Transform& t = transform();
    t.setParent(nullptr, true);
    const platform::Transform& ct = car->transform();
    // Only the heading is kept, so leaving a vehicle that lies tilted still sets the player
    // upright. With heading 0 and exitDistance 2, a vehicle at x = 10 without a handle puts the
    // player at x = 8.
    const Quaternion upright = Quaternion::euler(0.0f, ct.eulerAngles().y, 0.0f);
    if (GameObject* handle = seat.handleTrigger())
        t.setPosition(handle->transform().position());
    else
        t.setPosition(ct.position() - (upright * Vector3::right()) * exitDistance);
    t.setRotation(upright);

    // The player's body parts come back only after it is unparented and placed, otherwise its
    // colliders would be on inside the vehicle.
    wake();
    if (VehicleKitManager* m = VehicleKitManager::instance()) m->endDriving();
    vehicle.reset();
    return true;
}

// Without a driving component the given object itself is searched, as a car's seat.
bool VehicleEntering::ejectDriverOf(GameObject& car) {
    VehicleController* controller = controllerOf(car);
    GameObject& root = controller ? controller->gameObject() : car;
    return VehicleSeat::find(root, controller && controller->bike).setDriving(false);
}

// The result of clearing the flag is ignored: the player leaves even when the seat had none to
// clear.
bool VehicleEntering::ejectDriver() {
    if (!vehicle) return false;
    ejectDriverOf(*vehicle);
    return exit();
}

void VehicleEntering::EnterNearest() {
    if (VehicleController* c = nearestVehicle()) enter(c->gameObject());
}

void VehicleEntering::Enter(platform::Ref<GameObject> target) {
    if (target) enter(*target);
}

void VehicleEntering::Exit() {
    exit();
}

void VehicleEntering::EjectDriver() {
    ejectDriver();
}

void VehicleEntering::update() {
    if (enteringVehicle) {
        // With throwOutTime 0.5 and frames of 0.2 s the rest is 0.3, 0.1, then -0.1, so the seat
        // is taken in the third frame. If the vehicle is destroyed meanwhile, the reference is
        // empty and the countdown stops.
        throwOutLeft_ -= platform::Time::deltaTime();
        if (throwOutLeft_ <= 0.0f) {
            // The object is taken out of the reference before the reset empties it.
            GameObject& car = *enteringVehicle;
            enteringVehicle.reset();
            if (VehicleController* c = controllerOf(car)) takeSeat(*c);
        }
    }
    if (!keyboard || !platform::Input::getKeyDown(platform::KeyCode::F)) return;
    if (vehicle)
        exit();
    else
        EnterNearest();
}

}  // namespace kits
