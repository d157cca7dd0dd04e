#include "platform/audio/AudioClip.h"

#include <cmath>

namespace platform {

void AudioClip::reflect(Reflect<AudioClip>& r) {
    r.field("length", &AudioClip::length).validate([](const AudioClip& c) -> std::optional<Invalid> {
        if (!std::isfinite(c.length) || c.length < 0.0f)
            return Invalid{"length", "an audio clip's length is a number of seconds, 0 or more"};
        return std::nullopt;
    });
}

}  // namespace platform
