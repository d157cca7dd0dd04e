#pragma once
// SetEnergyBar: the energy bar, an image filled to "Energy" every frame. Its first start on a
// fresh install seeds "Energy" = 1.0 once ("EnergysetFirst" marks it done).
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"

namespace game {

class SetEnergyBar : public platform::Behaviour {
  public:
    platform::Ref<platform::Image> EnergyBar;

    static void reflect(platform::Reflect<SetEnergyBar>& r);

    void start() override;
    void update() override;
};

}  // namespace game
