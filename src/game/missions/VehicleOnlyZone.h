#pragma once
// VehicleOnlyZone: a zone that stands for "bring the car here". The trigger volumes on its own
// object take part in physics only while the player drives, so the zone's script (a finish zone's
// LevelClear) meets the player's car and never the player on foot: walking in does nothing, and
// getting out of the car inside the zone ends the car's stay. The state is set before every physics
// step, so a player who got out in the frame before is never seen inside on foot.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class VehicleOnlyZone : public platform::Behaviour {
  public:
    // Whether the zone's trigger volumes are on (the player was driving at the last check).
    bool open = false;

    static void reflect(platform::Reflect<VehicleOnlyZone>& r);

    void onEnable() override;
    void fixedUpdate() override;
    void lateUpdate() override;

  private:
    void follow();
};

}  // namespace game
