#pragma once
// Routines: the coroutines behaviours run. A routine runs at once when it starts and then up to each
// wait: a wait for the next frame resumes it at the start of the frame's timed calls, a wait for
// seconds goes into the timed-call queue, which calls resume when it is due. A routine goes with its
// owner, when the owner is switched off, or when stopped; one stopped from inside itself is freed
// when it returns control.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Scheduler.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace engine {

class Routines {
  public:
    // `scheduler` and `time` are the world's, and outlive this.
    Routines(Scheduler& scheduler, const platform::TimeState& time) : scheduler_(scheduler), time_(time) {}
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // Takes `routine` over and runs it up to its first wait; 0 when it cannot run (no routine, or
    // the owner's object is inactive or not live: one log line).
    platform::RoutineId start(platform::Behaviour& owner, platform::Routine routine);
    // Runs the routine on from its wait; one whose owner went is freed instead.
    void resume(platform::RoutineId id);
    // Called by a routine as it waits.
    void suspend(platform::RoutineId id, float seconds, bool nextFrame);
    // Stops one routine of `owner` (another's id does nothing).
    void stop(platform::Behaviour& owner, platform::RoutineId id);
    // Stops every routine of `owner`.
    void stopAllOf(const platform::Component& owner);
    // Resumes the routines that wait for a frame begun after their wait.
    void resumeWaitingForFrame();
    // Frees every routine without running it (the scene goes whole).
    void clear();

  private:
    struct State {
        platform::Routine::Handle handle;
        platform::Handle owner;
        platform::Behaviour* ownerPtr = nullptr;
        bool dead = false;
    };

    Scheduler& scheduler_;
    const platform::TimeState& time_;
    std::unordered_map<platform::RoutineId, State> routines_;
    std::vector<std::pair<uint64_t, platform::RoutineId>> nextFrame_;
    platform::RoutineId nextId_ = 1;
    platform::RoutineId running_ = 0;
};

}  // namespace engine
