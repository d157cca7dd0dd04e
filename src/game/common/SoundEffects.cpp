/*
 * Plays the game's one-shot sounds through the AudioSource of the calling component. The methods
 * share playOnOwnSource, which pistolFirePolice also uses for its shots. Two of them use delayed
 * calls as well: the death sound brings the music back later, and the empty-gun sound reopens its
 * own latch.
 */
#include "game/common/SoundEffects.h"

#include "platform/audio/AudioSource.h"

namespace game {

using namespace platform;

void SoundEffects::reflect(Reflect<SoundEffects>& r) {
    r.field("cashRegister", &SoundEffects::cashRegister)
        .field("dieSound", &SoundEffects::dieSound)
        .field("OriginalMusic", &SoundEffects::OriginalMusic)
        .field("emptyGun", &SoundEffects::emptyGun)
        .field("emptyGunBool", &SoundEffects::emptyGunBool)
        .field("missionComplete", &SoundEffects::missionComplete)
        .field("missionFailed", &SoundEffects::missionFailed)
        .op("TakeCash", &SoundEffects::TakeCash)
        .op("DieSoundEffect", &SoundEffects::DieSoundEffect)
        .op("StartPlayingOriginalMusic", &SoundEffects::StartPlayingOriginalMusic)
        .op("EmptyGun", &SoundEffects::EmptyGun)
        .op("PlayAgain", &SoundEffects::PlayAgain)
        .op("MissionCompleteSound", &SoundEffects::MissionCompleteSound)
        .op("MissionFailedSound", &SoundEffects::MissionFailedSound);
}

void playOnOwnSource(const Component& owner, const Ref<AudioClip>& clip) {
    // The source is required even when the clip is unset; an unset clip then simply plays nothing.
    AudioSource& source = owner.requireComponent<AudioSource>();
    if (clip) source.playOneShot(clip, 1.0f);
}

void SoundEffects::start() {
    emptyGunBool = true;
}

void SoundEffects::TakeCash() {
    playOnOwnSource(*this, cashRegister);
}

void SoundEffects::DieSoundEffect() {
    playOnOwnSource(*this, dieSound);
    // The delay is fixed and does not depend on the length of the death sound.
    invoke(&SoundEffects::StartPlayingOriginalMusic, 3.0f);
}

void SoundEffects::StartPlayingOriginalMusic() {
    playOnOwnSource(*this, OriginalMusic);
}

void SoundEffects::EmptyGun() {
    // Limits the click to one in 3 seconds: of calls at 0, 1 and 2 seconds only the first is
    // heard, and the latch stays closed until PlayAgain runs.
    if (!emptyGunBool) return;
    playOnOwnSource(*this, emptyGun);
    emptyGunBool = false;
    invoke(&SoundEffects::PlayAgain, 3.0f);
}

void SoundEffects::PlayAgain() {
    emptyGunBool = true;
}

void SoundEffects::MissionCompleteSound() {
    playOnOwnSource(*this, missionComplete);
}

void SoundEffects::MissionFailedSound() {
    playOnOwnSource(*this, missionFailed);
}

}  // namespace game
