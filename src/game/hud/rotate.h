#pragma once
// rotate: spins a podium by 3 degrees about its own z axis every frame (so the speed follows the
// frame rate: 180 degrees per second at 60 frames per second).
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class rotate : public platform::Behaviour {
  public:
    static constexpr float kDegreesPerFrame = 3.0f;

    platform::Ref<platform::GameObject> podium;

    static void reflect(platform::Reflect<rotate>& r);

    void update() override;
};

}  // namespace game
