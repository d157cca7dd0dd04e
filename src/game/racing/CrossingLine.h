#pragma once
// CrossingLine: on a lap line or finish of a track driven one way round. The player's car (tagged
// "Player") counts on the line only when it comes in from behind the line (against the line's
// forward axis), and each time it went back over the line the wrong way, or came in and backed out
// again, it owes one forward crossing that counts nothing: rocking over the line, or reversing over
// it behind the grid, never counts. The track's barriers leave no way from in front of the line to
// behind it but back over the line or round the track, so a counted crossing is a lap gone round.
// A line without this component counts every crossing.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class CrossingLine : public platform::Behaviour {
  public:
    int32_t owed = 0;  // forward crossings still owed for going back over the line

    static void reflect(platform::Reflect<CrossingLine>& r);

    void start() override;
    void onEnable() override;
    // The player's car enters the line: whether this crossing counts. The line's counter asks as
    // the car comes in; every further asking during the same visit (the car's other colliders
    // coming in) gets the same answer. The car's last collider going out settles the visit.
    bool enters(const platform::GameObject& car);
    void onTriggerEnter(platform::Collider& part) override;
    void onTriggerExit(platform::Collider& part) override;

    // The car's centre lies behind the line (against its forward axis).
    static bool behind(const platform::GameObject& line, const platform::GameObject& car);

  private:
    static bool ofPlayersCar(const platform::Collider& part);
    int inside_ = 0;       // colliders of the player's car inside the line
    bool visit_ = false;   // the counter asked during this visit
    bool counts_ = false;  // and the answer it got
};

}  // namespace game
