/*
 * Plays the starts that a headless audio backend logs as heard, by keeping a list of voices that
 * SDL's audio thread mixes into the output. Service calls go to the backend first; started() and
 * playUi() then add voices that point into the clip cache, and callback() hands each device buffer
 * to mix(). A mutex guards the voice list, while volume, mute and pause cross threads as atomics.
 * Without a device no voice is added.
 */
#include "desktop/DesktopAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/Files.h"
#include "engine/World.h"
#include "engine/audio/HeadlessAudio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace desktop {

std::vector<float> loadWav(const std::string& file, int rate) {
    // A clip of the content is a few seconds of sound; anything far beyond is not one.
    constexpr std::size_t kMaxClipBytes = std::size_t(64) << 20;
    std::string bytes;
    try {
        bytes = engine::readRegularFile(file, kMaxClipBytes);
    } catch (const engine::FileRefused& e) {
        platform::log("audio clip " + file + ": " + e.what());
        return {};
    }
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // SDL reads this memory without copying it, so the string must stay alive until the load is
    // done.
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in || !SDL_LoadWAV_RW(in, 1, &spec, &buf, &len)) return {};
    SDL_AudioCVT cvt;
    std::vector<float> out;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, rate) >= 0) {
        // SDL converts in place and may need len_mult times the input size. Mono 16-bit sound at
        // the target rate grows from 2 to 8 bytes a frame: 1000 bytes become 4000, which is 1000
        // floats or 500 stereo frames.
        std::vector<Uint8> work(static_cast<size_t>(len) * std::max(1, cvt.len_mult));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        if (cvt.needed) SDL_ConvertAudio(&cvt);
        const int bytes = cvt.needed ? cvt.len_cvt : cvt.len;
        out.resize(bytes / sizeof(float));
        std::memcpy(out.data(), work.data(), out.size() * sizeof(float));
    }
    SDL_FreeWAV(buf);
    return out;
}

DesktopAudio::DesktopAudio(engine::HeadlessAudio& inner, std::vector<std::string> folders)
    : inner_(inner), folders_(std::move(folders)) {
    // Copied before the device opens, so the first callback already sees the backend's volume and
    // pause state.
    listener_ = inner.listenerVolume();
    paused_ = inner.listenerPaused();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::log(std::string("no sound device (") + SDL_GetError() + "): the game plays silent");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &DesktopAudio::callback;
    want.userdata = this;
    // The last 0 allows no change of format: SDL converts for the hardware, and mix() can count on
    // stereo floats at kRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        platform::log(std::string("no sound device (") + SDL_GetError() + "): the game plays silent");
        return;
    }
    // SDL opens a device paused; callbacks begin here, on another thread.
    SDL_PauseAudioDevice(device_, 0);
}

DesktopAudio::~DesktopAudio() {
    // Closing ends the callbacks before the members they use are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

DesktopAudio& DesktopAudio::install(engine::World& world, std::vector<std::string> folders) {
    auto* inner =
        dynamic_cast<engine::HeadlessAudio*>(world.service(platform::serviceKey<platform::AudioService>()));
    if (!inner) throw std::logic_error("the world has no headless audio backend to build on");
    // The world owns its systems; this service is kept alive by the world as a system as well.
    struct Holder final : engine::System {
        std::unique_ptr<DesktopAudio> audio;
    };
    auto holder = std::make_unique<Holder>();
    holder->audio = std::make_unique<DesktopAudio>(*inner, std::move(folders));
    DesktopAudio& a = *holder->audio;
    world.install(std::move(holder));
    world.provide<platform::AudioService>(&a);
    return a;
}

double DesktopAudio::clock() const {
    return inner_.clock();
}
float DesktopAudio::listenerVolume() const {
    return inner_.listenerVolume();
}
void DesktopAudio::setListenerVolume(float v) {
    inner_.setListenerVolume(v);
    listener_ = v;
}
bool DesktopAudio::listenerPaused() const {
    return inner_.listenerPaused();
}
void DesktopAudio::setListenerPaused(bool p) {
    inner_.setListenerPaused(p);
    paused_ = p;
}

const std::vector<float>& DesktopAudio::samples(const std::string& name) {
    auto& slot = clips_[name];
    if (slot) return *slot;
    // A missing clip is cached too, as its beep. Each vector sits behind its own pointer, so
    // voices can keep its address while the map grows.
    slot = std::make_unique<std::vector<float>>();
    const bool plain = name.find('/') == std::string::npos && name.find("..") == std::string::npos;
    for (const std::string& folder : folders_) {
        const std::string file = folder + "/" + name + ".wav";
        if (plain && std::filesystem::exists(file)) {
            *slot = loadWav(file, kRate);
            if (!slot->empty()) return *slot;
        }
    }
    platform::log("audio clip \"" + name + "\" has no sound file: it plays a placeholder beep");
    const int frames = kRate / 4;
    slot->resize(frames * 2);
    for (int i = 0; i < frames; ++i) {
        const float env = 1.0f - static_cast<float>(i) / frames;
        const float s = 0.3f * env * std::sin(2.0f * 3.14159265f * 880.0f * i / kRate);
        (*slot)[i * 2] = (*slot)[i * 2 + 1] = s;
    }
    return *slot;
}

void DesktopAudio::started(const platform::AudioSource& source, const platform::AudioClip& clip, bool oneShot,
                           float volumeScale) {
    // The backend decides whether a start can be heard: its log must have grown and the last entry
    // must be marked heard.
    const size_t before = inner_.played().size();
    inner_.started(source, clip, oneShot, volumeScale);
    const bool heard = inner_.played().size() > before && inner_.played().back().heard;
    if (!device_) return;
    // Fetched before the lock, because a first load reads a file and would hold up the audio
    // thread.
    const std::vector<float>& s = samples(clip.name());
    const float volume = std::clamp(source.volume, 0.0f, 1.0f) * volumeScale;
    std::lock_guard lock(mutex_);
    // A new main clip ends the source's old one even when the new one isn't heard; a one-shot
    // leaves it playing.
    if (!oneShot)
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                     [&](const Voice& v) { return v.owner == &source; }),
                      voices_.end());
    if (!heard) return;
    voices_.push_back({&s, 0, volume, !oneShot && source.loop, oneShot ? nullptr : &source});
}

void DesktopAudio::stopped(const platform::AudioSource& source) {
    inner_.stopped(source);
    std::lock_guard lock(mutex_);
    // One-shots have a null owner, so they ring out after their source stops. The owner is only
    // compared, never followed.
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.owner == &source; }),
        voices_.end());
}

void DesktopAudio::playUi(const std::string& clip, float volume) {
    uiClips_.push_back(clip);
    if (!device_) return;
    const std::vector<float>& s = samples(clip);
    std::lock_guard lock(mutex_);
    voices_.push_back({&s, 0, std::clamp(volume, 0.0f, 1.0f), false, nullptr});
}

int DesktopAudio::voices() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void DesktopAudio::callback(void* self, Uint8* stream, int len) {
    static_cast<DesktopAudio*>(self)->mix(reinterpret_cast<float*>(stream),
                                          len / static_cast<int>(2 * sizeof(float)));
}

void DesktopAudio::mix(float* out, int frames) {
    std::fill(out, out + frames * 2, 0.0f);
    // Returning after the fill but before the voices gives silence and keeps every position.
    if (paused_) return;
    // Mute only zeroes the gain: voices still advance and end, unlike in a pause.
    const float gain =
        muted_ ? 0.0f : std::clamp(listener_.load(), 0.0f, 1.0f) * std::clamp(master_.load(), 0.0f, 1.0f);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        const size_t total = v.samples->size() / 2;
        if (total == 0) {
            v.frame = 0;
            continue;
        }
        for (int i = 0; i < frames; ++i) {
            if (v.frame >= total) {
                if (!v.loop) break;
                v.frame = 0;
            }
            out[i * 2] += (*v.samples)[v.frame * 2] * v.volume * gain;
            out[i * 2 + 1] += (*v.samples)[v.frame * 2 + 1] * v.volume * gain;
            ++v.frame;
        }
    }
    // A looping voice may also stop exactly at its end; the loop test keeps it for the next
    // buffer.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.frame >= v.samples->size() / 2; }),
                  voices_.end());
    // Voices add up: two samples of 0.8 give 1.6, which is cut to 1.0.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace desktop
