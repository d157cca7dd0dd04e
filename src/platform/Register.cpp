#include "platform/Register.h"

namespace platform {
void registerPlatform(Registry& registry) {
    registry.component<Transform>("Transform");
    // Services (audio, UI, render, physics, ...) register their components here as they arrive.
}
}  // namespace platform
