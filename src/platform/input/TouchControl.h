#pragma once
// TouchControl: marks a UI element (and what lies below it) as an on-screen touch control, a
// pedal, a gun button or a pad that the keys and a gamepad stand in for. It has no behaviour: the
// game, the headless runtime and KeyControls treat the element the same with or without it. A
// desktop front end reads it to leave these elements off the screen while the player plays from
// the keyboard or a gamepad, and `hint` (when set) names the control on its key-hint strip; when
// empty the control's own label is used.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace platform {

class TouchControl : public Behaviour {
  public:
    std::string hint;

    static void reflect(Reflect<TouchControl>& r);
};

}  // namespace platform
