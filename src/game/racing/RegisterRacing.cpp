/*
 * Hands the racing game's component classes to the registry in one call, each under a fixed string
 * name, and keeps no state of its own.
 */
#include "game/racing/RegisterRacing.h"

#include "game/racing/CheckPoints.h"
#include "game/racing/CheckPointsCleared.h"
#include "game/racing/CrossingLine.h"
#include "game/racing/GhostCar.h"
#include "game/racing/Lapcounter.h"
#include "game/racing/MainMenu.h"
#include "game/racing/RaceStandings.h"
#include "game/racing/Timer.h"
#include "game/racing/TrafficControler.h"
#include "game/racing/finishposition.h"
#include "game/racing/gameplan.h"
#include "game/racing/setTimerText.h"
#include "game/racing/testtimer.h"

namespace game {
void registerRacing(platform::Registry& registry) {
    // The string is the type's name in the registry and follows the class's spelling, odd ones
    // included ("TrafficControler"). Changing a string breaks whatever looks the type up by it,
    // and a new component needs its own line here.
    registry.component<MainMenu>("MainMenu");
    registry.component<gameplan>("gameplan");
    registry.component<finishposition>("finishposition");
    registry.component<Lapcounter>("Lapcounter");
    registry.component<testtimer>("testtimer");
    registry.component<Timer>("Timer");
    registry.component<setTimerText>("setTimerText");
    registry.component<CheckPoints>("CheckPoints");
    registry.component<CheckPointsCleared>("CheckPointsCleared");
    registry.component<TrafficControler>("TrafficControler");
    registry.component<CrossingLine>("CrossingLine");
    registry.component<RaceStandings>("RaceStandings");
    registry.component<GhostCar>("GhostCar");
}
}  // namespace game
