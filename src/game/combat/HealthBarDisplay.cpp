/*
 * Each call projects a point over the enemy's head through the main camera and moves the bar there
 * once, so following a moving enemy takes repeated calls.
 */
#include "game/combat/HealthBarDisplay.h"

#include "platform/render/Camera.h"

namespace game {

using namespace platform;

void HealthBarDisplay::reflect(Reflect<HealthBarDisplay>& r) {
    r.field("healthBar", &HealthBarDisplay::healthBar).op("HealthBarShow", &HealthBarDisplay::HealthBarShow);
}

void HealthBarDisplay::HealthBarShow(Ref<GameObject> Enemy) {
    const Vector3 above = Enemy->transform().position() + Vector3::up() * 4.0f;
    const Vector3 screen = Ref<Camera>(Camera::main())->worldToScreenPoint(above);
    healthBar->setPosition({screen.x, screen.y, 0.0f});
}

}  // namespace game
