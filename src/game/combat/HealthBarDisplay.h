#pragma once
// HealthBarDisplay: places a health-bar element on the screen 4 units above an enemy.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/ui/RectTransform.h"

namespace game {

class HealthBarDisplay : public platform::Behaviour {
  public:
    platform::Ref<platform::RectTransform> healthBar;

    static void reflect(platform::Reflect<HealthBarDisplay>& r);

    void HealthBarShow(platform::Ref<platform::GameObject> Enemy);
};

}  // namespace game
