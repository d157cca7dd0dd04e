#pragma once
// CursorLockHide: hides the mouse cursor when it starts and holds it locked at the centre of the
// game window every frame.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class CursorLockHide : public platform::Behaviour {
  public:
    void start() override;
    void update() override;
};

}  // namespace game
