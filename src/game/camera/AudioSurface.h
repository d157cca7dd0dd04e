#pragma once
// AudioSurface: the footstep clips of one kind of ground, played in a shuffled order that repeats
// no clip before all have played. TextureOrMaterialNames are the names (of textures or materials)
// the surface stands for; the footstep player picks the first surface with a name contained in
// the reported ground's name.
#include <string>
#include <vector>

#include "game/camera/FisherYatesRandom.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

namespace game {

struct AudioSurface {
    std::string name;
    platform::Ref<platform::AudioSource> source;
    std::vector<std::string> TextureOrMaterialNames;
    std::vector<platform::Ref<platform::AudioClip>> audioClips;
    FisherYatesRandom randomSource;

    static void reflect(platform::Reflect<AudioSurface>& r);
    bool operator==(const AudioSurface&) const = default;

    // Draws the next clip of the order and plays it once on `source`, unless the source is still
    // playing (then the step is silent, but the draw is used up). Nothing without clips.
    void PlayRandomClip();
};

}  // namespace game
