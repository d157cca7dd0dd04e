#pragma once
// SetCoinsText: the HUD cash counter. Shows "Cash" (the mission game's money, despite the name)
// on the label of its object, read again every frame.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class SetCoinsText : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> myText;

    static void reflect(platform::Reflect<SetCoinsText>& r);

    void start() override;
    void update() override;
};

}  // namespace game
