#pragma once
// KeyLabel: a HUD label that shows an integer progress key, read again every frame, on the label
// of its own object (taken in the start step). SetCoinsText and SetMoneyText differ only in the key.
#include "game/flow/ProgressKeys.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class KeyLabel : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> myText;

    static void reflect(platform::Reflect<KeyLabel>& r);

    void start() override;
    void update() override;

  protected:
    virtual const IntKey& shown() const = 0;
};

}  // namespace game
