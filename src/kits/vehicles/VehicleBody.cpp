#include "kits/vehicles/VehicleBody.h"

#include "platform/core/Service.h"
#include "platform/physics/Physics.h"

namespace kits {

platform::Rigidbody* simulatedBody(const platform::GameObject& object) {
    auto* body = object.getComponent<platform::Rigidbody>();
    if (!body || !body->enabled() || body->isKinematic) return nullptr;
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

}  // namespace kits
