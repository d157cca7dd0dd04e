/*
 * Fills the caller's registry: Transform is registered directly and first, then the same registry
 * passes in turn through physics, services, animation, UI, input and navigation.
 */
#include "platform/Register.h"

#include "platform/anim/RegisterAnim.h"
#include "platform/device/ServiceTypes.h"
#include "platform/input/KeyControls.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Physics.h"
#include "platform/ui/RegisterUi.h"

namespace platform {
void registerPlatform(Registry& registry) {
    registry.component<Transform>("Transform");
    registerPhysics(registry);
    registerServiceTypes(registry);
    registerAnim(registry);
    registerUi(registry);
    registerInput(registry);
    registerNav(registry);
}
}  // namespace platform
