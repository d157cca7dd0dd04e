/*
 * Records the player's car as timed samples during a race and replays the best kept run as a
 * moving copy. The race's name, fixed at the start, is the key for both loading and saving. Frame
 * updates advance one clock that drives recording and replay alike. A run is stored only when
 * finished() has closed it and paid() follows.
 */
#include "game/racing/GhostCar.h"

#include "game/flow/ProgressKeys.h"
#include "game/racing/RaceCommon.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/store/RaceGhosts.h"

namespace game {

using namespace platform;

void GhostCar::reflect(Reflect<GhostCar>& r) {
    r.field("car", &GhostCar::car).field("ghost", &GhostCar::ghost).field("interval", &GhostCar::interval);
}

// An empty name means no ghost: start() then loads nothing and paid() saves nothing. Track 2 in
// mode 1 gives "track-2-mode-1".
std::string GhostCar::raceName() {
    const int32_t mode = keys::mode.get();
    if (racing::chosenRace() == racing::RaceKind::Level) {
        const int32_t level = keys::level.get();
        if (level < 1 || level > 10) return {};
        return "level-" + std::to_string(level);
    }
    const int32_t track = keys::Track.get();
    if ((track != 1 && track != 2) || (mode != 1 && mode != 2)) return {};
    return "track-" + std::to_string(track) + "-mode-" + std::to_string(mode);
}

GhostCar* GhostCar::find() {
    return findObjectOfType<GhostCar>();
}

void GhostCar::start() {
    race_ = raceName();
    auto* ghosts = findService<RaceGhosts>();
    if (race_.empty() || !ghosts) return;
    const std::string bytes = ghosts->read(race_);
    if (bytes.empty()) return;
    std::string error;
    best_ = racing::GhostRun::decode(bytes, error);
    if (best_.empty()) {
        log("GhostCar: the kept run of \"" + race_ + "\" is refused (" + error + ")");
        return;
    }
    // Checked only after decoding, because paid() needs the best run for comparison even when no
    // ghost is displayed.
    if (!ghosts->shown() || !ghost) return;
    const racing::GhostSample first = best_.samples.front();
    GameObject& copy = instantiate(ghost, first.position, first.rotation);
    copy.setName("Ghost");
    shown_ = copy;
}

void GhostCar::update() {
    clock_ += Time::deltaTime();
    if (recording_ && car && clock_ >= next_) record();
    if (shown_) {
        const racing::GhostSample s = best_.at(clock_);
        shown_->transform().setPosition(s.position);
        shown_->transform().setRotation(s.rotation);
    }
}

void GhostCar::record() {
    if (run_.samples.size() >= racing::GhostRun::kMaxSamples) {
        recording_ = false;  // a run this long keeps nothing
        run_.samples.clear();
        return;
    }
    const Transform& t = car->transform();
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    if (!run_.samples.empty()) {
        const racing::GhostSample& last = run_.samples.back();
        // Keeps sample times strictly increasing, as finished() can record again at the same clock
        // value.
        if (last.time >= clock_) return;
        const bool moved = position.x != last.position.x || position.y != last.position.y ||
                           position.z != last.position.z || rotation.x != last.rotation.x ||
                           rotation.y != last.rotation.y || rotation.z != last.rotation.z ||
                           rotation.w != last.rotation.w;
        // Leaves next_ alone, so a standing car is checked again each frame and sampled as soon as
        // it moves.
        if (!moved) return;
    }
    run_.samples.push_back({clock_, position, rotation});
    next_ = clock_ + interval;
}

void GhostCar::finished() {
    if (!recording_ || !car) return;
    // Ignores the interval, so the end position is captured between regular samples.
    record();
    run_.finish = clock_;
    recording_ = false;
}

void GhostCar::paid() {
    auto* ghosts = findService<RaceGhosts>();
    if (race_.empty() || !ghosts || run_.finish <= 0.0f || run_.samples.size() < 2) return;
    // A tie keeps the older run: 61.5 against 61.5 writes nothing.
    if (!best_.empty() && best_.finish <= run_.finish) return;
    if (ghosts->write(race_, run_.encode())) best_ = run_;
}

}  // namespace game
