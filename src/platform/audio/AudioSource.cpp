/*
 * Tracks a source's main clip by its start time and length, and answers isPlaying() and time() by
 * comparing these with the audio service's clock. Nothing here reacts to a clip running out, so
 * playing_ can stay true after the end and means "started and not stopped". Starts and stops are
 * reported to the service; without one the clock reads 0.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
double nowPlayback() {
    const AudioService* s = findService<AudioService>();
    return s ? s->clock() : 0.0;
}
}  // namespace

void AudioSource::reflect(Reflect<AudioSource>& r) {
    r.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume)
        .field("mute", &AudioSource::mute)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .validate([](const AudioSource& s) -> std::optional<Invalid> {
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // refused too.
            if (!(s.volume >= 0.0f && s.volume <= 1.0f))
                return Invalid{"volume", "volume is between 0 and 1"};
            return std::nullopt;
        });
}

bool AudioSource::canPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    log(gameObject().path() + ": AudioSource." + what + ": the source is switched off");
    return false;
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    AudioClip* c = clip.get();
    if (!c) return;
    // A restart reports the previous run as stopped first, even one whose time has run out,
    // because only stop() clears playing_.
    if (playing_)
        if (AudioService* s = findService<AudioService>()) s->stopped(*this);
    playing_ = true;
    startedAt_ = nowPlayback();
    // Copied so that rebinding clip during playback does not move the end of the current run.
    length_ = c->length;
    if (AudioService* s = findService<AudioService>()) s->started(*this, *c, false, 1.0f);
}

void AudioSource::playOneShot(const Ref<AudioClip>& oneShot, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    AudioClip* c = oneShot.get();
    if (!c) return;
    if (AudioService* s = findService<AudioService>()) s->started(*this, *c, true, clamp01(volumeScale));
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    if (AudioService* s = findService<AudioService>()) s->stopped(*this);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    // The small margin absorbs rounding in the clock: with length 2.5, an elapsed 2.4999999
    // already counts as ended.
    return nowPlayback() - startedAt_ < static_cast<double>(length_) - 1e-6;
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.0f;
    const double t = nowPlayback() - startedAt_;
    // A looping clip of length 0 still counts as playing and gets here; fmod by 0 would give NaN.
    if (length_ <= 0.0f) return 0.0f;
    return static_cast<float>(loop ? std::fmod(t, static_cast<double>(length_)) : t);
}

void AudioSource::setVolume(float v) {
    volume = clamp01(v);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}

}  // namespace platform
