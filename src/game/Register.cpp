#include "game/Register.h"

namespace game {
void registerGame(platform::Registry&) {
    // Each game folder (flow, racing, missions, ...) registers its components here.
}
}  // namespace game
