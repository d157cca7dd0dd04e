#pragma once
// DesktopAudio: the audio service of a world with a sound device. It keeps the headless backend's
// clock, listener volume, pause and log (scenarios and tests read them the same way) and mixes the
// clips that start through SDL's audio device: a source's main clip (looping when its loop flag is
// set as it starts; a new start or a stop ends it) and one-shots on top. The listener volume, the
// master volume of the settings and the focus mute apply to what is playing at once; while the
// listener is paused nothing advances, so sounds resume where they were; a start that could not be
// heard (see HeadlessAudio) does not play.
//
// Clips are WAV files found as `<content>/audio/<name>.wav`, else in the folder of clips the
// build synthesised; a clip without a file plays a short placeholder beep and is logged once.
#include <SDL.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioService.h"

namespace engine {
class HeadlessAudio;
class World;
}  // namespace engine

namespace desktop {

class DesktopAudio final : public platform::AudioService {
  public:
    // `folders`: where clip files are looked for, in order. Opens the default output device;
    // without one the game stays silent (logged) and everything else works.
    DesktopAudio(engine::HeadlessAudio& inner, std::vector<std::string> folders);
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    // Makes this the world's audio service (its headless backend stays behind it).
    static DesktopAudio& install(engine::World& world, std::vector<std::string> folders);

    bool deviceOpen() const { return device_ != 0; }
    void setMasterVolume(float v) { master_ = v; }
    void setMuted(bool muted) { muted_ = muted; }
    int voices();

    // platform::AudioService
    double clock() const override;
    float listenerVolume() const override;
    void setListenerVolume(float volume) override;
    bool listenerPaused() const override;
    void setListenerPaused(bool paused) override;
    void started(const platform::AudioSource& source, const platform::AudioClip& clip, bool oneShot,
                 float volumeScale) override;
    void stopped(const platform::AudioSource& source) override;

    // Plays a clip of the front end's own (not the game's: no source, no record of the game's),
    // such as the hit tick; it is written down in uiClips() whether a device plays it or not.
    void playUi(const std::string& clip, float volume = 0.8f);
    const std::vector<std::string>& uiClips() const { return uiClips_; }

    // The clip's samples (stereo float at the device rate), loaded on first use.
    const std::vector<float>& samples(const std::string& name);
    static constexpr int kRate = 44100;

  private:
    struct Voice {
        const std::vector<float>* samples;
        size_t frame = 0;
        float volume = 1.0f;
        bool loop = false;
        const platform::AudioSource* owner = nullptr;  // a main clip's source; null for one-shots
    };
    static void callback(void* self, Uint8* stream, int len);
    void mix(float* out, int frames);

    engine::HeadlessAudio& inner_;
    std::vector<std::string> folders_;
    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    std::vector<Voice> voices_;
    std::map<std::string, std::unique_ptr<std::vector<float>>> clips_;
    std::vector<std::string> uiClips_;
    std::atomic<float> listener_{1.0f}, master_{1.0f};
    std::atomic<bool> paused_{false}, muted_{false};
};

// Reads a WAV file as stereo float samples at `rate`; empty when it cannot be read.
std::vector<float> loadWav(const std::string& file, int rate);

}  // namespace desktop
