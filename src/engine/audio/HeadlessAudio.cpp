/*
 * Keeps a clock and an append-only log of sound starts. started() adds a record with the gain
 * worked out at that moment, and since() and clipsSince() read the tail of the log filtered by
 * whether it was heard.
 */
#include "engine/audio/HeadlessAudio.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace engine {

void HeadlessAudio::beginFrame(World& world) {
    if (!paused_) clock_ += world.timeState().unscaledDeltaTime;
}

void HeadlessAudio::started(const platform::AudioSource& source, const platform::AudioClip& clip,
                            bool oneShot, float volumeScale) {
    PlayedSound p;
    p.time = world_.timeState().unscaledTime;
    p.frame = world_.timeState().frameCount;
    p.object = source.gameObject().path();
    p.clip = clip.name();
    p.oneShot = oneShot;
    p.volume = volume_ * std::clamp(source.volume, 0.0f, 1.0f) * volumeScale;
    // Mute and pause leave p.volume as computed, so a muted source at 0.5 logs 0.5 with heard
    // false.
    p.heard = !paused_ && !source.mute && p.volume > 0.0f;
    played_.push_back(std::move(p));
}

std::vector<std::string> HeadlessAudio::clipsSince(size_t from, bool heard) const {
    std::vector<std::string> out;
    for (const PlayedSound* p : since(from, heard)) out.push_back(p->clip);
    return out;
}

// The pointers refer into played_, so a later start or forgetPlayed() can invalidate them.
std::vector<const PlayedSound*> HeadlessAudio::since(size_t from, bool heard) const {
    std::vector<const PlayedSound*> out;
    for (size_t i = from; i < played_.size(); ++i)
        if (played_[i].heard == heard) out.push_back(&played_[i]);
    return out;
}

}  // namespace engine
