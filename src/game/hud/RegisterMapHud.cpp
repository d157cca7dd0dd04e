/*
 * Binds each map, dashboard and seat component class to the string it is registered under: the
 * template argument picks the class, and the string is the name the registry receives for it.
 */
#include "game/hud/RegisterMapHud.h"

#include "game/hud/BikeComponents.h"
#include "game/hud/CarComponents.h"
#include "game/hud/GameUI.h"
#include "game/hud/MapTracker.h"
#include "game/hud/MiniMapNox.h"
#include "game/hud/SimpleMiniMap.h"

namespace game {
void registerMapHud(platform::Registry& registry) {
    registry.component<MiniMapNox>("MiniMapNox");
    registry.component<SimpleMiniMap>("SimpleMiniMap");
    registry.component<GameUI>("GameUI");
    registry.component<MapTracker>("MapTracker");
    registry.component<CarComponents>("CarComponents");
    registry.component<BikeComponents>("BikeComponents");
}
}  // namespace game
