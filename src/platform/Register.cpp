#include "platform/Register.h"

#include "platform/nav/NavAgent.h"
#include "platform/physics/Physics.h"
#include "platform/device/ServiceTypes.h"
#include "platform/anim/RegisterAnim.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {
void registerPlatform(Registry& registry) {
    registry.component<Transform>("Transform");
    registry.component<CanvasGroup>("CanvasGroup");
    registerNav(registry);
    registerPhysics(registry);
    registerServiceTypes(registry);
    registerAnim(registry);
    // Services (audio, UI, render, physics, ...) register their components here as they arrive.
}
}  // namespace platform
