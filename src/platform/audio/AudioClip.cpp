/*
 * Binds the clip's length to the reflected key "length" and checks it there; 0 passes.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Checks.h"

#include <cmath>

namespace platform {

void AudioClip::reflect(Reflect<AudioClip>& r) {
    r.field("length", &AudioClip::length).validate([](const AudioClip& c) -> std::optional<Invalid> {
        return checks::notNegative("length", c.length);
    });
}

}  // namespace platform
