#pragma once
// SetMoneyText: the HUD money counter. Shows "Money" (the drone currency) on the label of its
// object, read again every frame.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class SetMoneyText : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> myText;

    static void reflect(platform::Reflect<SetMoneyText>& r);

    void start() override;
    void update() override;
};

}  // namespace game
