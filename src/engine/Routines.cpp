/*
 * Keeps every coroutine that has started and not yet ended in a map by id, and decides when it
 * runs on. start takes over the coroutine's handle and calls resume at once; a routine that waits
 * goes through suspend, which files its id either in nextFrame_ or as a timed entry of the
 * scheduler. resumeWaitingForFrame and the scheduler later hand the id back to resume, which frees
 * the routine when it is done, marked dead or without its owner. The queues hold ids, not handles,
 * so an id left over from a freed routine is simply not found.
 */
#include "engine/Routines.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/HookGuard.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

using platform::HandleTable;
using platform::RoutineId;

RoutineId Routines::start(platform::Behaviour& owner, platform::Routine routine) {
    if (!routine) return 0;
    if (!owner.gameObject().activeInHierarchy() || !owner.gameObject().isLive()) {
        platform::log(owner.gameObject().path() + ": " + owner.typeName() +
                      ".startRoutine: the object is inactive, the routine does not run");
        return 0;
    }
    const RoutineId id = nextId_++;
    auto h = routine.release();
    // The id must be in the promise before the first resume, since the routine may reach a wait,
    // and so suspend, during that very run.
    h.promise().id = id;
    routines_[id] = State{h, owner.handle(), &owner, false};
    resume(id);
    // The routine may have run to its end inside resume already; the id then names nothing, and a
    // later stop with it does nothing.
    return id;
}

void Routines::resume(RoutineId id) {
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    State& r = it->second;
    if (r.dead || HandleTable::resolve(r.owner) != r.ownerPtr) {
        r.handle.destroy();
        routines_.erase(it);
        return;
    }
    platform::Behaviour* owner = r.ownerPtr;
    auto h = r.handle;
    // A routine can start another one from its body, which nests resume: with 5 starting 6,
    // running_ goes 5, 6 and back to 5.
    const RoutineId outer = running_;
    running_ = id;
    guardHook(*owner, "routine", [&] { h.resume(); });
    running_ = outer;
    // The body may have started or stopped routines, and an insertion can rehash the map, so the
    // old iterator cannot be used after the call.
    it = routines_.find(id);
    if (it == routines_.end()) return;
    if (h.done() || it->second.dead) {
        if (h.done() && h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                if (HandleTable::resolve(it->second.owner) == owner)
                    reportHookError(*owner, "routine", e.what());
            } catch (...) {
                if (HandleTable::resolve(it->second.owner) == owner)
                    reportHookError(*owner, "routine", "unknown exception");
            }
        }
        h.destroy();
        routines_.erase(it);
    }
}

void Routines::suspend(RoutineId id, float seconds, bool nextFrame) {
    if (!routines_.count(id)) return;
    if (nextFrame) {
        // The frame of the wait is kept with the id: a wait made in frame 10 is resumed once
        // frameCount is 11 or more.
        nextFrame_.emplace_back(time_.frameCount, id);
        return;
    }
    Scheduler::Entry e;
    e.kind = Scheduler::Kind::Routine;
    e.due = time_.time + (std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0);
    e.routine = id;
    scheduler_.add(e);
}

void Routines::stop(platform::Behaviour& owner, RoutineId id) {
    auto it = routines_.find(id);
    if (it == routines_.end() || it->second.ownerPtr != &owner) return;
    if (id == running_) {
        it->second.dead = true;  // freed when it returns control
        return;
    }
    it->second.handle.destroy();
    routines_.erase(it);
}

void Routines::stopAllOf(const platform::Component& c) {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->second.ownerPtr != &c) {
            ++it;
            continue;
        }
        if (it->first == running_ || it->second.dead) {
            it->second.dead = true;
            ++it;
            continue;
        }
        it->second.handle.destroy();
        it = routines_.erase(it);
    }
}

void Routines::resumeWaitingForFrame() {
    // Their due time is this frame's start.
    if (nextFrame_.empty()) return;
    std::vector<std::pair<uint64_t, RoutineId>> waiting;
    // The list is moved out first because a resumed routine may wait again and append to
    // nextFrame_ while this loop runs.
    const auto list = std::move(nextFrame_);
    nextFrame_.clear();
    for (auto [frame, id] : list) {
        if (frame < time_.frameCount)
            resume(id);
        else
            waiting.emplace_back(frame, id);
    }
    waiting.insert(waiting.end(), nextFrame_.begin(), nextFrame_.end());
    nextFrame_ = std::move(waiting);
}

void Routines::clear() {
    for (auto& [id, r] : routines_) r.handle.destroy();
    routines_.clear();
    nextFrame_.clear();
}

}  // namespace engine
