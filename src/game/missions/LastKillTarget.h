#pragma once
// LastKillTarget: on the player; switches the follow camera and the HUD off while a slow-motion
// camera shows an event, and back on when the camera hands control back.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class LastKillTarget : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> canvas1;
    platform::Ref<platform::GameObject> canvas2;

    static void reflect(platform::Reflect<LastKillTarget>& r);

    void DeactivateMainCamera();
    void ActivateMainCamera();
};

}  // namespace game
