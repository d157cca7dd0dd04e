#pragma once
// Effect: a one-shot visual effect (explosion, smoke, fire, blood) placed in the scene.
//
// play() starts it: `playing` becomes true, the object's children (the effect's visible parts)
// are switched on, and the end is scheduled `lifetime` seconds of game time later (so the effect
// lasts longer in slow motion). At the end the effect's object is removed, or, with
// `destroyOnEnd` false (an effect carried by a scene object such as a building), the children are
// switched off again and `playing` goes back to false. Playing a running effect again restarts
// its lifetime. With `playOnAwake` the effect starts as soon as it is created (a spawned copy of
// an effect template); otherwise its children are switched off until play(). Each play() also
// plays `clip` once on `audioSource` (the AudioSource of the own object when unset), if both are
// there.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

enum class EffectKind { Explosion, Smoke, Fire, Blood };

class Effect : public platform::Behaviour {
  public:
    EffectKind kind = EffectKind::Explosion;
    float lifetime = 3.0f;  // seconds of game time
    bool playOnAwake = true;
    bool destroyOnEnd = true;
    platform::Ref<platform::AudioClip> clip;
    platform::Ref<platform::AudioSource> audioSource;
    bool playing = false;
    int32_t plays = 0;  // how often play() ran

    static void reflect(platform::Reflect<Effect>& r);

    void awake() override;
    void play();
    void Play() { play(); }
    // The end of the effect (the timed call of play()).
    void finish();

  private:
    void showParts(bool on);
};

}  // namespace kits
