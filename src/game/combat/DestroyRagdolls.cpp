/*
 * Start queues DestroyRagd once, kLifetime seconds ahead, and that method, also registered by
 * name, removes the object.
 */
#include "game/combat/DestroyRagdolls.h"

namespace game {

using namespace platform;

void DestroyRagdolls::reflect(Reflect<DestroyRagdolls>& r) {
    r.op("DestroyRagd", &DestroyRagdolls::DestroyRagd);
}

void DestroyRagdolls::start() {
    invoke(&DestroyRagdolls::DestroyRagd, kLifetime);
}

void DestroyRagdolls::DestroyRagd() {
    destroy(gameObject());
}

}  // namespace game
