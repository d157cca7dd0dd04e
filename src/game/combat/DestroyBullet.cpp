/*
 * Schedules the removal of its own object at start; a collision before then removes it sooner.
 */
#include "game/combat/DestroyBullet.h"

namespace game {

using namespace platform;

void DestroyBullet::reflect(Reflect<DestroyBullet>&) {}

void DestroyBullet::start() {
    destroy(gameObject(), 5.0f);
}

void DestroyBullet::onCollisionEnter(const Collision&) {
    destroy(gameObject());
}

}  // namespace game
