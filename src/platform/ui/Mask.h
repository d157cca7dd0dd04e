#pragma once
// Mask: while enabled on an active object, the elements below it show and take pointer input only
// inside its rect (the rect as laid out, rotations respected for input; drawing clips to the
// screen-aligned box around it). The mask's own graphic is drawn only when showMaskGraphic is set;
// it still takes input either way.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace platform {

class Mask final : public Behaviour {
  public:
    bool showMaskGraphic = true;

    static void reflect(Reflect<Mask>& r);
};

}  // namespace platform
