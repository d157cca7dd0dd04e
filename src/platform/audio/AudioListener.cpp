/*
 * Forwards the static volume and pause calls to the audio service, which holds both settings, so
 * all listener components share them and none stores its own.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioService.h"

namespace platform {

void AudioListener::reflect(Reflect<AudioListener>& r) {
    r.op("setVolume", &AudioListener::volumeOp).op("setPause", &AudioListener::pauseOp);
}

float AudioListener::volume() {
    const AudioService* s = findService<AudioService>();
    return s ? s->listenerVolume() : 1.0f;
}

void AudioListener::setVolume(float volume) {
    // NaN is tested before clamping because std::clamp would hand it through unchanged; 1.5
    // becomes 1.
    if (AudioService* s = findService<AudioService>())
        s->setListenerVolume(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
}

bool AudioListener::paused() {
    const AudioService* s = findService<AudioService>();
    return s && s->listenerPaused();
}

void AudioListener::setPause(bool paused) {
    if (AudioService* s = findService<AudioService>()) s->setListenerPaused(paused);
}

}  // namespace platform
