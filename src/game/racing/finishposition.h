#pragma once
// finishposition: on the finish line, counts the rival cars that crossed it before the player (the
// player's finishing place is this count: 0 = first).
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class finishposition : public platform::Behaviour {
  public:
    int32_t positioncounter = 0;

    static void reflect(platform::Reflect<finishposition>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& pos) override;
};

}  // namespace game
