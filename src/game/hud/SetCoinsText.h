#pragma once
// SetCoinsText: the HUD cash counter. Shows "Cash" (the mission game's money, despite the name).
#include "game/hud/KeyLabel.h"

namespace game {

class SetCoinsText : public KeyLabel {
  public:
    static void reflect(platform::Reflect<SetCoinsText>& r);

  protected:
    const IntKey& shown() const override { return keys::Cash; }
};

}  // namespace game
