#pragma once
// Escape_RecieveMsg: closes the panel it sits on (its Menu) with the back key, or from a button.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class Escape_RecieveMsg : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<Escape_RecieveMsg>& r);

    // The back key (Escape) closes the own panel when it is open.
    void update() override;
    void EscapeIsClicked();
};

}  // namespace game
