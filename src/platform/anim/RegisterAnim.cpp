/*
 * Enters the animation component types in the registry under their fixed text names.
 */
#include "platform/anim/RegisterAnim.h"

#include "platform/anim/Animator.h"
#include "platform/anim/BoneLinks.h"

namespace platform {
void registerAnim(Registry& registry) {
    registry.component<Animator>("Animator");
    registry.component<BoneLinks>("BoneLinks");
}
}  // namespace platform
