#pragma once
// Lapcounter: on a lap line, counts the rivals' crossings and the player's laps (a crossing by an
// object tagged "Player" is one lap; on a line with a CrossingLine only a crossing in the track's
// direction that was not given back; the track race reads the count).
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class Lapcounter : public platform::Behaviour {
  public:
    int32_t positioncounter = 0;
    int32_t lapcounter = 0;

    static void reflect(platform::Reflect<Lapcounter>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& car) override;
};

}  // namespace game
