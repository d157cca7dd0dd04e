#pragma once
// CheckPointsCleared: one checkpoint of a chain. While it is the next one, a vehicle passing it
// moves the chain on; the last one, named "EndPoint", shows the level-cleared object instead.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class CheckPointsCleared : public platform::Behaviour {
  public:
    bool oneTime = false;
    platform::Ref<platform::GameObject> levelClearedCheckPoint;

    static void reflect(platform::Reflect<CheckPointsCleared>& r);

    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
