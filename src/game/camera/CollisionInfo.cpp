/*
 * Exposes the stored ray-cast hit to reflection under one key.
 */
#include "game/camera/CollisionInfo.h"

namespace game {

using namespace platform;

void CollisionInfo::reflect(Reflect<CollisionInfo>& r) {
    r.field("Hit", &CollisionInfo::Hit);
}

}  // namespace game
