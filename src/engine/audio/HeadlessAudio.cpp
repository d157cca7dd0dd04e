/*
 * Keeps a playback clock and a log of sound starts where there is no sound device. Each start is
 * judged heard or muted from the listener and source state at that moment, so later changes don't
 * alter its entry. Entries past count_ are spares whose strings are refilled in place.
 */
#include "engine/audio/HeadlessAudio.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace engine {

void HeadlessAudio::beginFrame(World& world) {
    if (!paused_) clock_ += world.timeState().unscaledDeltaTime;
}

namespace {
// The object's path ("Parent/Child") written into `out`, which keeps its room.
void assignPath(std::string& out, const platform::GameObject& o) {
    size_t length = 0;
    for (const platform::Transform* t = &o.transform(); t; t = t->parent())
        length += t->gameObject().name().size() + 1;
    // Every name was counted with one separator, but the root has none before it: Parent/Child
    // sums to 7 + 6 = 13, for 12 characters.
    size_t end = length - 1;
    out.resize(end);
    // The walk runs from child to root, so the text is filled backwards: Child lands at 7, the
    // slash at 6, Parent at 0, where no slash follows.
    for (const platform::Transform* t = &o.transform(); t; t = t->parent()) {
        const std::string& name = t->gameObject().name();
        end -= name.size();
        std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(end));
        if (end > 0) out[--end] = '/';
    }
}
}  // namespace

void HeadlessAudio::started(const platform::AudioSource& source, const platform::AudioClip& clip,
                            bool oneShot, float volumeScale) {
    if (count_ == played_.size()) {
        // The record grows by doubling, and every entry it makes room for gets its strings' room
        // with it: a record that stays within its room takes nothing from the heap.
        const size_t room = std::max<size_t>(16, played_.size() * 2);
        played_.reserve(room);
        while (played_.size() < room) {
            PlayedSound& fresh = played_.emplace_back();
            fresh.object.reserve(128);
            fresh.clip.reserve(32);
        }
    }
    PlayedSound& p = played_[count_++];
    p.time = world_.timeState().unscaledTime;
    p.frame = world_.timeState().frameCount;
    assignPath(p.object, source.gameObject());
    p.clip.assign(clip.name());
    p.oneShot = oneShot;
    // Only the source's volume is clamped: listener 0.5, source 2 and scale 0.5 give 0.5 x 1 x 0.5
    // = 0.25.
    p.volume = volume_ * std::clamp(source.volume, 0.0f, 1.0f) * volumeScale;
    p.heard = !paused_ && !source.mute && p.volume > 0.0f;
}

std::vector<std::string> HeadlessAudio::clipsSince(size_t from, bool heard) const {
    std::vector<std::string> out;
    for (const PlayedSound* p : since(from, heard)) out.push_back(p->clip);
    return out;
}

// The pointers go into played_, so a later start may leave them dangling when the vector grows.
std::vector<const PlayedSound*> HeadlessAudio::since(size_t from, bool heard) const {
    std::vector<const PlayedSound*> out;
    for (size_t i = from; i < count_; ++i)
        if (played_[i].heard == heard) out.push_back(&played_[i]);
    return out;
}

}  // namespace engine
