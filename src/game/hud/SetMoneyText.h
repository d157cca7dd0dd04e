#pragma once
// SetMoneyText: the HUD money counter. Shows "Money" (the drone currency).
#include "game/hud/KeyLabel.h"

namespace game {

class SetMoneyText : public KeyLabel {
  public:
    static void reflect(platform::Reflect<SetMoneyText>& r);

  protected:
    const IntKey& shown() const override { return keys::Money; }
};

}  // namespace game
