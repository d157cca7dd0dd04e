#pragma once
// ResetScene: a volume that restarts the game (scene number 0) when the player enters it.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"

namespace game {

class ResetScene : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<ResetScene>& r);

    void onTriggerEnter(platform::Collider& other) override;

  private:
    // Several colliders of the player may enter in one frame: the scene is asked for once.
    bool loading_ = false;
};

}  // namespace game
