#pragma once
// AudioPlay: plays one designer-set clip once on its object's audio source, from a bound event.
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class AudioPlay : public platform::Behaviour {
  public:
    platform::Ref<platform::AudioClip> Audio_Clip;

    static void reflect(platform::Reflect<AudioPlay>& r);

    void Audio_Play();
};

}  // namespace game
