/*
 * Exposes one clip as a reflected field and its playback as an op that can be bound.
 */
#include "game/missions/AudioPlay.h"

#include "game/common/SoundEffects.h"

namespace game {

using namespace platform;

void AudioPlay::reflect(Reflect<AudioPlay>& r) {
    r.field("Audio_Clip", &AudioPlay::Audio_Clip).op("Audio_Play", &AudioPlay::Audio_Play);
}

void AudioPlay::Audio_Play() {
    playOnOwnSource(*this, Audio_Clip);
}

}  // namespace game
