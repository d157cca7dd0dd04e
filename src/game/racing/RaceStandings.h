#pragma once
// RaceStandings: readouts of the race HUD beside what the race controllers show: the player's
// speed, the player's place among the rivals on the track while racing, and the place at the
// finish on the result panel.
//
// Place while racing: every car's progress round the racing line `line` (a loop) is followed
// frame by frame: the distance along the line of the point nearest to the car, plus one line
// length for each time round, taken to be the value nearest to the last one. The player's place is
// one more than the number of shown rivals further on; with no rival shown the text is empty.
// Place at the finish: while the track race `timer` counts its reward up (from the finish to the
// payment, when its trophy follows the finish line's count too), the count of rivals over the
// shown finish line `finish`, plus one ("1st place", "2nd place", ...); the text then stays. In a
// level race the text stays empty.
#include <string>
#include <vector>

#include "game/racing/finishposition.h"
#include "game/racing/testtimer.h"
#include "kits/vehicles/TrafficPath.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class RaceStandings : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> player;  // the player's car, with its VehicleController
    std::vector<platform::Ref<platform::GameObject>> rivals;
    platform::Ref<kits::TrafficPath> line;
    platform::Ref<platform::Text> speedText;     // "123 km/h"
    platform::Ref<platform::Text> positionText;  // "Position 2/8"
    platform::Ref<finishposition> finish;
    platform::Ref<testtimer> timer;
    platform::Ref<platform::Text> placeText;  // "2nd place"
    int32_t place = 0;                        // the player's place now (0: not racing rivals)

    static void reflect(platform::Reflect<RaceStandings>& r);

    // "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
    static std::string ordinal(int n);
    // How far along the loop `points` the point nearest to `p` lies (ground plane), in metres.
    static float along(const std::vector<platform::Vector3>& points, platform::Vector3 p);

    void start() override;
    void update() override;

  private:
    float follow(size_t car, platform::Vector3 p);
    std::vector<platform::Vector3> points_;
    float length_ = 0.0f;
    std::vector<float> progress_;  // player first, then the rivals
    std::vector<bool> known_;
};

}  // namespace game
