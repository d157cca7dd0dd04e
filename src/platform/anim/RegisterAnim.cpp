/*
 * Adds the Animator component to the given registry as "Animator".
 */
#include "platform/anim/RegisterAnim.h"

#include "platform/anim/Animator.h"

namespace platform {
void registerAnim(Registry& registry) {
    registry.component<Animator>("Animator");
}
}  // namespace platform
