#pragma once
// CameraMovement: keeps a touch-drag reader for camera drags; its start step makes the whole
// screen the touch area with no finger tracked.
#include "kits/input/TouchDrag.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class CameraMovement : public platform::Behaviour {
  public:
    kits::TouchDrag touchScreen;

    static void reflect(platform::Reflect<CameraMovement>& r);

    void start() override;
};

}  // namespace game
