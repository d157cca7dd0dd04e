#pragma once
// AudioSource: plays clips from its object.
//
// - play(): (re)starts `clip` from its beginning. A non-looping clip plays for its length, a
//   looping one until stop() (the loop flag is read as it is now: cleared, the clip counts as
//   ended once its length has passed since it started). isPlaying() is about this main clip only and is
//   measured in playback time: unscaled time during which the listener was not paused, so the time scale does
//   not stretch it and a paused listener holds it.
// - playOneShot(clip, volumeScale): plays `clip` once on top of whatever plays; it never loops and
//   does not change isPlaying().
// - stop(): ends the main clip.
// - A source that gets switched on (onEnable: its object loaded or activated, or the component
//   enabled) with playOnAwake set starts its clip; switching it off or deactivating its object
//   stops it.
// - play and playOneShot on a source that is switched off (or whose object is inactive) play
//   nothing and write one log line. An empty clip plays nothing.
// - Every start goes to the world's audio service (the headless backend logs it, with whether it
//   could be heard: see AudioListener).
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

namespace platform {

class AudioSource : public Behaviour {
  public:
    Ref<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    float volume = 1.0f;  // 0..1
    bool mute = false;

    static void reflect(Reflect<AudioSource>& r);

    void play();
    void playOneShot(const Ref<AudioClip>& clip, float volumeScale = 1.0f);
    void stop();
    bool isPlaying() const;
    // Seconds the main clip has played (playback time), 0 when it is not playing.
    float time() const;
    void setVolume(float v);

    void onEnable() override;
    void onDisable() override;

  private:
    bool canPlay(const char* what) const;
    bool playing_ = false;
    double startedAt_ = 0.0;
    float length_ = 0.0f;  // of the clip that was started
};

}  // namespace platform
