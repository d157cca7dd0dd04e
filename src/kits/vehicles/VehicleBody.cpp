/*
 * Decides whether a car moves by physics or by its transform, and holds or releases whole cars.
 * Holding and releasing look up the driving component and the body separately, each starting at
 * the given object and going upwards, so the two may sit on different ancestors.
 */
#include "kits/vehicles/VehicleBody.h"

#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/VehicleController.h"
#include "platform/core/Service.h"
#include "platform/physics/Physics.h"

namespace kits {

platform::Rigidbody* simulatedBody(const platform::GameObject& object) {
    auto* body = object.getComponent<platform::Rigidbody>();
    if (!body || !body->enabled() || body->isKinematic) return nullptr;
    // Without a physics service nothing would turn a velocity into motion, so callers must move
    // the transform.
    if (!platform::findService<platform::PhysicsService>()) return nullptr;
    return body;
}

void freezeBody(platform::Rigidbody& body) {
    body.constraints = platform::RigidbodyConstraints::FreezeAll;
    if (!body.isKinematic) {
        body.setVelocity(platform::Vector3::zero());
        body.setAngularVelocity(platform::Vector3::zero());
    }
}

namespace {
// The driving component of a car: on the object or the nearest one above that has one.
platform::Behaviour* drivingComponent(platform::GameObject& car) {
    for (platform::Transform* t = &car.transform(); t; t = t->parent()) {
        platform::GameObject& o = t->gameObject();
        // Nearness decides first; on one object a VehicleController wins over a TrafficCar.
        if (auto* c = o.getComponent<VehicleController>()) return c;
        if (auto* c = o.getComponent<TrafficCar>()) return c;
    }
    return nullptr;
}
}  // namespace

void holdCar(platform::GameObject& car) {
    // Switched off before the freeze, so that the drive gives the body no new velocity afterwards.
    if (platform::Behaviour* drive = drivingComponent(car)) drive->setEnabled(false);
    if (auto* body = car.getComponentInParent<platform::Rigidbody>()) freezeBody(*body);
}

void releaseCar(platform::GameObject& car) {
    // Nothing from before the hold is remembered: a drive that was already off is switched on too.
    if (platform::Behaviour* drive = drivingComponent(car)) drive->setEnabled(true);
    if (auto* body = car.getComponentInParent<platform::Rigidbody>())
        body->constraints = platform::RigidbodyConstraints::None;
}

platform::GameObject& carOf(platform::GameObject& object) {
    platform::Behaviour* drive = drivingComponent(object);
    return drive ? drive->gameObject() : object;
}

}  // namespace kits
