#include "game/missions/RegisterMissions.h"

#include "game/missions/AudioPlay.h"
#include "game/missions/SoundEffects.h"

namespace game {
void registerMissions(platform::Registry& registry) {
    registry.component<SoundEffects>("SoundEffects");
    registry.component<AudioPlay>("AudioPlay");
}
}  // namespace game
