#pragma once
// SoundEffects: the mission game's sound-effect player. Each operation plays one designer-set clip
// once on the audio source of its own object; the empty-gun click plays at most once per 3 s and
// the death sound is followed 3 s later by the music clip (game time).
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class SoundEffects : public platform::Behaviour {
  public:
    platform::Ref<platform::AudioClip> cashRegister;
    platform::Ref<platform::AudioClip> dieSound;
    platform::Ref<platform::AudioClip> OriginalMusic;
    platform::Ref<platform::AudioClip> emptyGun;
    bool emptyGunBool = false;
    platform::Ref<platform::AudioClip> missionComplete;
    platform::Ref<platform::AudioClip> missionFailed;

    static void reflect(platform::Reflect<SoundEffects>& r);

    void start() override;

    void TakeCash();
    void DieSoundEffect();
    void StartPlayingOriginalMusic();
    void EmptyGun();
    void PlayAgain();
    void MissionCompleteSound();
    void MissionFailedSound();
};

// Plays `clip` once at full volume on the audio source of `owner`'s object. A missing audio
// source stops the calling step; a clip that is not set plays nothing.
void playOnOwnSource(const platform::Component& owner, const platform::Ref<platform::AudioClip>& clip);

}  // namespace game
