#pragma once
// HeadlessAudio: the audio service of a world without a sound device. It runs the playback clock
// (unscaled time that stands still while the listener is paused), holds the listener's volume and
// pause, and logs every sound that starts: when, on which object, which clip, whether it was a
// one-shot, and whether it could be heard. A start is muted when the listener volume is 0, the
// listener is paused, the source is muted, or the source volume (times a one-shot's volume
// scale) is 0. Tests and scenarios read the log.
#include <span>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/audio/AudioService.h"

namespace engine {

struct PlayedSound {
    double time = 0.0;   // unscaled time of the world
    uint64_t frame = 0;  // frame count when it started
    std::string object;  // path of the source's object
    std::string clip;    // clip name
    bool oneShot = false;
    bool heard = true;
    float volume = 1.0f;  // listener x source x one-shot scale
};

class HeadlessAudio final : public System, public platform::AudioService {
  public:
    explicit HeadlessAudio(World& world) : world_(world) {}

    // System
    void beginFrame(World& world) override;

    // platform::AudioService
    double clock() const override { return clock_; }
    float listenerVolume() const override { return volume_; }
    void setListenerVolume(float volume) override { volume_ = volume; }
    bool listenerPaused() const override { return paused_; }
    void setListenerPaused(bool paused) override { paused_ = paused; }
    void started(const platform::AudioSource& source, const platform::AudioClip& clip, bool oneShot,
                 float volumeScale) override;
    // Nothing is mixed headless, so a stop has nothing to end (isPlaying is the source's own).
    void stopped(const platform::AudioSource& source) override {}

    std::span<const PlayedSound> played() const { return {played_.data(), count_}; }
    // Clip names started since `from` (an index into played()), heard or muted ones only.
    std::vector<std::string> clipsSince(size_t from, bool heard) const;
    std::vector<const PlayedSound*> since(size_t from, bool heard) const;
    // Where the scenario's "since the last expect" view starts.
    size_t mark = 0;
    // Drops the record of what played so far (a long headless run keeps only what it reads).
    // The entries stay, with their strings' room, for the sounds that start next.
    void forgetPlayed() {
        count_ = 0;
        mark = 0;
    }

  private:
    World& world_;
    double clock_ = 0.0;
    float volume_ = 1.0f;
    bool paused_ = false;
    std::vector<PlayedSound> played_;  // the first count_ are the record
    size_t count_ = 0;
};

}  // namespace engine
