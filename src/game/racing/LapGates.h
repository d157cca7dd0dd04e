#pragma once
// LapGates: the gates of a race track, on the track object. The player's vehicle must pass them in
// order to go round; a lap line or finish on the track counts the player's crossing only when the
// car comes through it in the track's direction (from behind the line's forward axis) and went
// round since that line last counted. Rocking over a line or reversing over it never counts. A
// track without this component counts every crossing.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class LapGates : public platform::Behaviour {
  public:
    std::vector<platform::Ref<platform::GameObject>> gates;  // in passing order, at least two
    int32_t next = 0;                                        // the gate to pass next
    int32_t rounds = 0;                                      // rounds gone: every gate passed in order

    static void reflect(platform::Reflect<LapGates>& r);

    void start() override;
    // The player's vehicle passed `gate`; only the next gate of the chain moves it on.
    void passed(const platform::GameObject& gate);
    // Whether the player's vehicle `car`, entering `line`, counts as a crossing. `counted` holds
    // the rounds at that line's last counted crossing and moves up when this one counts.
    bool countCrossing(const platform::GameObject& line, const platform::GameObject& car,
                       int32_t& counted) const;
    // The car's centre lies behind the line (against its forward axis).
    static bool fromBehind(const platform::GameObject& line, const platform::GameObject& car);
};

// LapGate: one gate of a track's chain; tells the track's LapGates when the player's vehicle
// (tagged "Player") enters it.
class LapGate : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<LapGate>& r);

    void onTriggerEnter(platform::Collider& car) override;
};

}  // namespace game
