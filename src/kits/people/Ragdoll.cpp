/*
 * Raises the object once as it wakes, along its own tilted up axis rather than the world's.
 */
#include "kits/people/Ragdoll.h"

#include "platform/core/GameObject.h"

namespace kits {

using namespace platform;

void Ragdoll::reflect(Reflect<Ragdoll>& r) {
    r.field("hipHeight", &Ragdoll::hipHeight);
}

void Ragdoll::awake() {
    Transform& t = transform();
    t.setPosition(t.position() + t.rotation() * Vector3::up() * hipHeight);
}

}  // namespace kits
