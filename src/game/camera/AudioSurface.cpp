#include "game/camera/AudioSurface.h"

namespace game {

using namespace platform;

void AudioSurface::reflect(Reflect<AudioSurface>& r) {
    r.field("name", &AudioSurface::name)
        .field("source", &AudioSurface::source)
        .field("TextureOrMaterialNames", &AudioSurface::TextureOrMaterialNames)
        .field("audioClips", &AudioSurface::audioClips)
        .field("randomSource", &AudioSurface::randomSource);
}

void AudioSurface::PlayRandomClip() {
    if (audioClips.empty()) return;
    const int32_t k = randomSource.Next(static_cast<int32_t>(audioClips.size()));
    AudioSource& s = *source;
    if (s.isPlaying()) return;
    // The clip becomes the source's main clip so that isPlaying() covers it until it ends.
    s.clip = audioClips[static_cast<size_t>(k)];
    s.loop = false;
    s.play();
}

}  // namespace game
