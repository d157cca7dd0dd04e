/*
 * Runs one game world: it owns the scene's objects, calls their hooks in a fixed order in frame(),
 * and switches scenes. New objects are staged first, then commit() enters them in the indices and
 * wakes them. Removal goes the other way: destroy() queues a handle, flushDestroys() runs the
 * hooks and marks live objects dead, and compactLists() takes them out of the lists and frees
 * their memory. Hooks may create, destroy or deactivate anything, so loops go by index or by
 * handle and look again after a hook. Scene loads wait in a queue that is served at the end of a
 * frame.
 */
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "engine/Content.h"
#include "engine/MemoryStore.h"
#include "engine/SceneLoader.h"
#include "engine/Services.h"
#include "platform/core/Log.h"

namespace engine {

using platform::Behaviour;
using platform::Component;
using platform::GameObject;
using platform::Handle;
using platform::HandleTable;
using platform::log;
using platform::Transform;

namespace {
platform::detail::Pool<GameObject>& objectPool() {
    return platform::detail::Pool<GameObject>::instance();
}

template <class T>
void eraseOne(std::vector<T*>& v, T* p) {
    // Removes the first match, keeps the order of the rest and does nothing when the pointer is
    // not there.
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

// Index buckets stay sorted by creation id, so the first active entry is the oldest.
void insertSorted(std::vector<GameObject*>& bucket, GameObject* o) {
    // A renamed or retagged object goes back to the place its age gives it, not to the end: id 5
    // entering a bucket of 3, 8 and 9 lands between 3 and 8.
    auto it = std::upper_bound(bucket.begin(), bucket.end(), o->creationId(),
                               [](uint64_t id, const GameObject* x) { return id < x->creationId(); });
    bucket.insert(it, o);
}
}  // namespace

// ---- scripted input -------------------------------------------------------------------------

void ScriptedInput::tap(platform::Vector2 position, int fingerId) {
    // A tap is queued as one Began touch plus one frame of pointer down. poll() reports it and,
    // unless that finger is also held, arranges the matching Ended touch for the following frame.
    platform::Touch t;
    t.fingerId = fingerId;
    t.position = position;
    t.phase = platform::TouchPhase::Began;
    nextTouches_.push_back(t);
    pointer_ = position;
    pointerDownNext_ = true;
}

void ScriptedInput::pressTouch(platform::Vector2 position, int fingerId) {
    // An earlier hold of the same finger is dropped, so one id has one held entry. Two copies are
    // then queued: a Began touch for the next poll, and a Stationary one that poll() repeats until
    // liftTouch(). The pointer is not moved.
    std::erase_if(heldTouches_, [&](const platform::Touch& t) { return t.fingerId == fingerId; });
    platform::Touch t;
    t.fingerId = fingerId;
    t.position = position;
    t.phase = platform::TouchPhase::Began;
    nextTouches_.push_back(t);
    t.phase = platform::TouchPhase::Stationary;
    heldTouches_.push_back(t);
}

void ScriptedInput::liftTouch(int fingerId) {
    for (auto it = heldTouches_.begin(); it != heldTouches_.end(); ++it)
        if (it->fingerId == fingerId) {
            // The finger leaves the held list now, and the next poll reports it once as Ended. An
            // id that is not held has no effect.
            endingTouches_.push_back(*it);
            heldTouches_.erase(it);
            return;
        }
}

void ScriptedInput::holdTouch(platform::Vector2 position, int fingerId) {
    // Held touches made here live in lists of their own, apart from those of pressTouch(), and end
    // through releaseTouch(). The pointer is down for one frame only, although the touch goes on.
    platform::Touch t;
    t.fingerId = fingerId;
    t.position = position;
    nextHeldTouches_.push_back(t);
    pointer_ = position;
    pointerDownNext_ = true;
}

void ScriptedInput::releaseTouch(int fingerId) {
    // Just a note for the next poll, which ends the matching touch and then forgets the whole
    // list, ids without a match included.
    releasedTouches_.push_back(fingerId);
}

void ScriptedInput::poll(platform::InputState& state) {
    // Turns the queued requests into the state of one frame. The order of the blocks matters:
    // releases are handled before new presses, and touches already held before new ones, so that
    // one request does not show up twice in the same frame.
    auto has = [](const std::vector<platform::KeyCode>& v, platform::KeyCode k) {
        return std::find(v.begin(), v.end(), k) != v.end();
    };
    auto addOnce = [&](std::vector<platform::KeyCode>& v, platform::KeyCode k) {
        if (!has(v, k)) v.push_back(k);
    };
    // These lists describe one frame and are built again on each poll; what lasts between polls is
    // kept in `held_` and `pressed_`.
    state.keysDown.clear();
    state.keysUp.clear();
    state.keysHeld.clear();
    // Keys pressed last frame go up unless something holds them.
    for (auto k : pressed_)
        if (!has(held_, k) && !has(nextKeys_, k) && !has(nextHolds_, k)) addOnce(state.keysUp, k);
    for (auto k : nextReleases_)
        if (has(held_, k)) {
            held_.erase(std::find(held_.begin(), held_.end(), k));
            addOnce(state.keysUp, k);
        }
    nextReleases_.clear();
    // A key that is already held gives no second key-down. A key pressed for one frame is down and
    // held in this poll and goes up in the next one through `pressed_`.
    for (auto k : nextKeys_)
        if (!has(held_, k)) addOnce(state.keysDown, k);
    for (auto k : nextHolds_) {
        if (!has(held_, k)) addOnce(state.keysDown, k);
        addOnce(held_, k);
    }
    nextHolds_.clear();
    for (auto k : held_) addOnce(state.keysHeld, k);
    for (auto k : nextKeys_) addOnce(state.keysHeld, k);
    // The keys pressed in this frame become those to let go in the next. The moved-from vector has
    // no specified content, so it is cleared before it is used again.
    pressed_ = std::move(nextKeys_);
    nextKeys_.clear();
    state.touches.clear();
    // Touches that began last frame end in this one.
    for (auto t : endingTouches_) {
        t.phase = platform::TouchPhase::Ended;
        t.deltaPosition = {};
        state.touches.push_back(t);
    }
    endingTouches_.clear();
    // Held fingers stay down: a finger pressed for the next frame begins there instead.
    for (const auto& t : heldTouches_) {
        const bool begins = std::any_of(nextTouches_.begin(), nextTouches_.end(),
                                        [&](const platform::Touch& n) { return n.fingerId == t.fingerId; });
        // Without this test a finger in its first frame would be listed twice, once as Stationary
        // and once as Began.
        if (!begins) state.touches.push_back(t);
    }
    // Held touches go on until released; a released one ends now.
    for (auto it = holdTouches_.begin(); it != holdTouches_.end();) {
        const bool released =
            std::find(releasedTouches_.begin(), releasedTouches_.end(), it->fingerId) != releasedTouches_.end();
        // A released touch is still reported once, as Ended, before it leaves the list; erase()
        // then gives the iterator to go on with.
        it->phase = released ? platform::TouchPhase::Ended : platform::TouchPhase::Stationary;
        state.touches.push_back(*it);
        it = released ? holdTouches_.erase(it) : it + 1;
    }
    releasedTouches_.clear();
    for (const auto& t : nextTouches_) {
        state.touches.push_back(t);
        const bool held = std::any_of(heldTouches_.begin(), heldTouches_.end(),
                                      [&](const platform::Touch& h) { return h.fingerId == t.fingerId; });
        // A tap has to end by itself, so its Ended touch is queued for the next poll. A held
        // finger is left out, since liftTouch() ends it.
        if (t.phase == platform::TouchPhase::Began && !held) endingTouches_.push_back(t);
    }
    nextTouches_.clear();
    // New holds join `holdTouches_` after the loop over that list, so they show as Began in this
    // frame and as Stationary from the next.
    for (auto t : nextHeldTouches_) {
        t.phase = platform::TouchPhase::Began;
        state.touches.push_back(t);
        holdTouches_.push_back(t);
    }
    nextHeldTouches_.clear();
    state.pointer = pointer_;
    state.pointerDown = pointerDownNext_;
    state.pointerHeld = pointerDownNext_;
    // A tap makes the pointer down and held in one poll and up in the next, when nothing has asked
    // for it again.
    state.pointerUp = pointerWasHeld_ && !pointerDownNext_;
    pointerWasHeld_ = pointerDownNext_;
    pointerDownNext_ = false;
}

// ---- construction ---------------------------------------------------------------------------

World::World(WorldOptions options)
    : content_(options.content ? std::move(options.content) : Content::empty()),
      store_(options.store ? std::move(options.store) : std::make_unique<MemoryStore>()),
      inputBackend_(std::move(options.input)),
      random_(options.seed),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight) {
    // Without a backend the world makes a scripted one. inputBackend_ owns it, and scripted_
    // merely borrows the same object for callers that queue input.
    if (!inputBackend_) {
        auto s = std::make_unique<ScriptedInput>();
        scripted_ = s.get();
        inputBackend_ = std::move(s);
    }
    // One world runs at a time. The check comes before makeCurrent(), so a refused second world
    // leaves the running one current.
    if (Runtime::current() && Runtime::current() != this)
        throw std::logic_error("another world is already running");
    // The world becomes current before statics are reset and services installed, so code run by
    // those steps can already reach it.
    makeCurrent(this);
    platform::Registry::instance().resetStatics();
    installServices(*this);
}

World::~World() {
    // A destructor must not let an exception out, or the program ends; whatever unloading throws
    // is dropped and the clean-up below goes on.
    try {
        unloadScene();
    } catch (...) {
    }
    // Scenes that were built but not switched in are not among the scene's roots, so unloadScene()
    // does not reach them and they are discarded here.
    for (auto& l : loads_)
        if (l.staged) SceneLoader::discard(*this, *l.staged);
    loads_.clear();
    services_.clear();
    systems_.clear();
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    // The world stays current until its services and systems are gone, so their clean-up can still
    // reach it.
    if (Runtime::current() == this) makeCurrent(nullptr);
}

void World::reportHookError(const Component& c, const char* hook, const char* what) {
    log(c.gameObject().path() + ": " + c.typeName() + "." + hook + ": " + what);
}

// ---- the frame ------------------------------------------------------------------------------

void World::frame(float dt) {
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;  // NaN and negative frames count as empty

    // 1. Input.
    const bool cursorVisible = input_.cursorVisible;
    const auto cursorLock = input_.cursorLock;
    // The cursor settings live in the same struct that the backend fills. They are saved before
    // the poll and put back after it, so they last whatever the backend writes.
    inputBackend_->poll(input_);
    input_.cursorVisible = cursorVisible;
    input_.cursorLock = cursorLock;

    // 2. Time.
    time_.unscaledDeltaTime = std::min(dt, time_.maximumDeltaTime);
    // The frame time is capped first and scaled afterwards: a 0.5 s frame with a maximum of 0.1
    // and a scale of 0.5 counts as 0.05 s of game time and 0.1 s of unscaled time.
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    recentDeltas_.push_back(time_.deltaTime);
    // The smoothed delta is the mean of the last eight frames, or of as many as there have been.
    // The new delta is added before this, so the count below is at least 1.
    if (recentDeltas_.size() > 8) recentDeltas_.erase(recentDeltas_.begin());
    float sum = 0.0f;
    for (float d : recentDeltas_) sum += d;
    time_.smoothDeltaTime = sum / static_cast<float>(recentDeltas_.size());
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;
    ++time_.frameCount;

    for (System* s : systems_) s->beginFrame(*this);

    // 3. Start.
    {
        std::vector<Behaviour*> waiting;
        // The queue is moved out before the loop, so behaviours created by a start() hook go into
        // the fresh queue and get their own start in the next frame.
        const std::vector<Behaviour*> due = std::move(pendingStart_);
        pendingStart_.clear();
        for (Behaviour* b : due) {
            if (!b) continue;
            if ((b->flags_ & Component::kRunnable) != Component::kRunnable) {
                // A behaviour on an inactive object, or one that is disabled, keeps its place in
                // the queue; one that is being destroyed drops out without a start.
                if (!(b->flags_ & Component::kDestroying)) waiting.push_back(b);
                continue;
            }
            // The flag is set before the call and the behaviour is not queued again, so start runs
            // at most once even when it fails.
            b->flags_ |= Component::kStarted;
            guard(*b, "start", [b] { b->start(); });
        }
        // Behaviours that are still switched off keep waiting, ahead of those queued meanwhile.
        waiting.insert(waiting.end(), pendingStart_.begin(), pendingStart_.end());
        pendingStart_ = std::move(waiting);
    }

    // 4. Physics steps.
    runPhysicsSteps();

    // 5. Per-frame.
    for (size_t i = 0, n = updateList_.size(); i < n; ++i) {
        // The length is taken before the loop, so behaviours added by a hook wait for the next
        // frame. Access goes by index because such an addition may move the vector's storage. The
        // other dispatch loops follow the same rule.
        Behaviour* b = updateList_[i];
        if (b && (b->flags_ & Component::kReady) == Component::kReady)
            guard(*b, "update", [b] { b->update(); });
    }

    // 6. Timed calls and routines.
    runTimed();

    // 7. Animation.
    for (System* s : systems_) s->animate(*this, time_.deltaTime);

    // 8. Late frame.
    for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
        Behaviour* b = lateList_[i];
        if (b && (b->flags_ & Component::kReady) == Component::kReady)
            guard(*b, "lateUpdate", [b] { b->lateUpdate(); });
    }

    // 9. Draw and the immediate-mode pass.
    for (System* s : systems_) s->draw(*this);
    if (gui_) {
        for (size_t i = 0, n = guiList_.size(); i < n; ++i) {
            Behaviour* b = guiList_[i];
            if (b && (b->flags_ & Component::kReady) == Component::kReady)
                guard(*b, "onGui", [&] { b->onGui(*gui_); });
        }
    }

    // 10. End of frame.
    flushDestroys();
    // No dispatch loop is running here, so entries can leave the lists and the memory of dead
    // objects can be freed.
    compactLists();
    // Scene changes come last, when no hook of the old scene is still on the call stack.
    processSceneLoads();
}

void World::runPhysicsSteps() {
    // At a time scale of 0 no step runs, and the time left over from earlier frames is kept.
    if (time_.timeScale <= 0.0f || time_.fixedDeltaTime <= 0.0f) return;
    // Game time is saved up and spent in steps of fixed length. With a step of 0.02, a frame of
    // 0.05 runs two steps and leaves 0.01; the next such frame has 0.06 and runs three. The cap at
    // maximumDeltaTime keeps slow frames from piling up an ever longer backlog.
    fixedAccumulator_ =
        std::min(fixedAccumulator_ + time_.deltaTime, static_cast<double>(time_.maximumDeltaTime));
    const float frameDelta = time_.deltaTime;
    // A small tolerance keeps 0.02 s frames from skipping steps through rounding.
    while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        time_.inFixedStep = true;
        // Hooks that read deltaTime during a step see the length of the step. The frame's own
        // value is put back after each step, for the code that runs later in the frame.
        time_.deltaTime = time_.fixedDeltaTime;
        for (size_t i = 0, n = fixedList_.size(); i < n; ++i) {
            Behaviour* b = fixedList_[i];
            if (b && (b->flags_ & Component::kReady) == Component::kReady)
                guard(*b, "fixedUpdate", [b] { b->fixedUpdate(); });
        }
        for (System* s : systems_) s->physicsStep(*this, time_.fixedDeltaTime);
        ++time_.physicsSteps;
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }
    // The tolerance in the loop test lets a step run slightly early, which can leave a tiny
    // negative remainder.
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
}

void World::setTimeScale(float scale) {
    // NaN, infinity and negative numbers leave the old scale in place. 0 is allowed and stops game
    // time while frames go on.
    if (!std::isfinite(scale) || scale < 0.0f) {
        log("timeScale: refused " + std::to_string(scale) + " (must be 0 or more)");
        return;
    }
    time_.timeScale = scale;
}

void World::setFixedDeltaTime(float seconds) {
    // Unlike the time scale, 0 is refused here: a step without length would never use up the saved
    // time.
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        log("fixedDeltaTime: refused " + std::to_string(seconds) + " (must be above 0)");
        return;
    }
    time_.fixedDeltaTime = seconds;
}

// ---- timed calls ----------------------------------------------------------------------------

void World::schedule(Component& owner, const platform::OpKey& key, platform::CallThunk thunk,
                     const platform::OpInfo* op, float delay, float every) {
    if (!std::isfinite(delay)) delay = 0.0f;
    // A negative interval passes this test. An interval from 0 up to just under 1e-5 is refused,
    // since such a call would fall due over and over within one frame.
    if (every >= 0.0f && !(every >= 1e-5f)) {
        log(owner.gameObject().path() + ": " + owner.typeName() +
            ".invokeRepeating: the repeat interval must be above 0, nothing scheduled");
        return;
    }
    Scheduler::Entry e;
    e.due = time_.time + std::max(0.0f, delay);
    e.kind = Scheduler::Kind::Call;
    // The queue keeps a handle, not a pointer, so an entry can outlive its owner; fire() finds out
    // when it resolves the handle.
    e.owner = owner.handle();
    e.key = key;
    e.thunk = thunk;
    e.op = op;
    e.every = every;
    scheduler_.add(e);
}

void World::cancel(Component& owner, const platform::OpKey* key) {
    scheduler_.cancel(owner.handle(), key);
}

bool World::isScheduled(const Component& owner, const platform::OpKey* key) const {
    return scheduler_.pending(owner.handle(), key);
}

bool World::fire(const Scheduler::Entry& e) {
    // Runs one due entry. The result is true only for a call whose owner still exists afterwards;
    // routines and delayed destroys are done after one firing.
    switch (e.kind) {
        case Scheduler::Kind::Call: {
            auto* c = static_cast<Component*>(HandleTable::resolve(e.owner));
            if (!c) return false;
            guard(*c, e.op ? e.op->name.c_str() : "invoke", [&] {
                if (e.op)
                    e.op->call(*c, {});
                else
                    e.thunk(*c, e.key);
            });
            // Resolved again, because the call may have removed its own owner.
            return HandleTable::resolve(e.owner) == c;
        }
        case Scheduler::Kind::Routine:
            // A routine that wants to wait again makes a new entry through suspendRoutine(), so
            // this one is finished.
            resumeRoutine(e.routine);
            return false;
        case Scheduler::Kind::Destroy: {
            // When the delay is over the object takes the ordinary path with a delay of 0: it is
            // queued and goes at the end of this frame, with its hooks.
            platform::Object* o = HandleTable::resolve(e.owner);
            if (!o) return false;
            if (auto* go = dynamic_cast<GameObject*>(o))
                destroy(*go, 0.0f);
            else if (auto* c = dynamic_cast<Component*>(o))
                destroy(*c, 0.0f);
            return false;
        }
    }
    return false;
}

void World::runTimed() {
    // Routines waiting for a frame resume first: their due time is this frame's start.
    if (!nextFrameRoutines_.empty()) {
        std::vector<std::pair<uint64_t, platform::RoutineId>> waiting;
        // Taken out before the loop, because a resumed routine may ask for another frame and
        // append to the same member.
        const auto list = std::move(nextFrameRoutines_);
        nextFrameRoutines_.clear();
        for (auto [frame, id] : list) {
            // A routine that suspended in frame 7 is stored with 7 and resumes when frameCount is
            // 8. One that suspended earlier in the current frame, for instance in an update hook,
            // therefore waits for the next.
            if (frame < time_.frameCount)
                resumeRoutine(id);
            else
                waiting.emplace_back(frame, id);
        }
        // Those that were already waiting stay ahead of those that suspended during the loop.
        waiting.insert(waiting.end(), nextFrameRoutines_.begin(), nextFrameRoutines_.end());
        nextFrameRoutines_ = std::move(waiting);
    }
    scheduler_.runDue(time_.time, [this](const Scheduler::Entry& e) { return fire(e); });
}

// ---- routines -------------------------------------------------------------------------------

platform::RoutineId World::startRoutine(Behaviour& owner, platform::Routine routine) {
    // An id of 0 means that nothing was started; it is also returned for an inactive or not yet
    // live object.
    if (!routine) return 0;
    if (!owner.gameObject().activeInHierarchy() || !owner.gameObject().isLive()) {
        log(owner.gameObject().path() + ": " + owner.typeName() +
            ".startRoutine: the object is inactive, the routine does not run");
        return 0;
    }
    const platform::RoutineId id = nextRoutineId_++;
    // From here the coroutine frame belongs to the world: it is freed by an explicit destroy() on
    // the handle, not by the Routine object.
    auto h = routine.release();
    h.promise().id = id;
    // The entry must exist before the first resume, because suspendRoutine() and resumeRoutine()
    // find the routine by its id. The routine runs at once up to its first wait, so it may already
    // be over when the id is returned.
    routines_[id] = RoutineState{h, owner.handle(), &owner, false};
    resumeRoutine(id);
    return id;
}

void World::resumeRoutine(platform::RoutineId id) {
    auto it = routines_.find(id);
    // Timers and frame waits are not withdrawn when a routine stops; an id that is no longer in
    // the table is simply ignored.
    if (it == routines_.end()) return;
    RoutineState& r = it->second;
    // The handle must still lead to the same owner. When it does not, the frame is freed without
    // being resumed, so its code cannot touch a missing object.
    if (r.dead || HandleTable::resolve(r.owner) != r.ownerPtr) {
        r.handle.destroy();
        routines_.erase(it);
        return;
    }
    Behaviour* owner = r.ownerPtr;
    auto h = r.handle;
    // Routines nest: one may start another, which runs at once inside it. The outer id is put back
    // so that stopRoutine() still knows which routine is executing.
    const platform::RoutineId outer = runningRoutine_;
    runningRoutine_ = id;
    guard(*owner, "routine", [&] { h.resume(); });
    runningRoutine_ = outer;
    // The resumed code may have started or stopped routines and so changed the table; the earlier
    // iterator and reference are not used after this point.
    it = routines_.find(id);
    if (it == routines_.end()) return;
    // Either the coroutine has run to its end or it was stopped while running and only marked; in
    // both cases its frame is freed now.
    if (h.done() || it->second.dead) {
        if (h.done() && h.promise().error) {
            try {
                // The stored exception is thrown again just to read its message. It is reported
                // only if the owner still exists, because the report reads the owner's path.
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

void World::suspendRoutine(platform::RoutineId id, float seconds, bool nextFrame) {
    if (!routines_.count(id)) return;
    if (nextFrame) {
        // The current frame number is stored, and runTimed() resumes the routine once the count
        // has moved past it.
        nextFrameRoutines_.emplace_back(time_.frameCount, id);
        return;
    }
    Scheduler::Entry e;
    e.kind = Scheduler::Kind::Routine;
    // Negative and non-finite waits count as 0.
    e.due = time_.time + (std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0);
    e.routine = id;
    scheduler_.add(e);
}

void World::stopRoutine(Behaviour& owner, platform::RoutineId id) {
    auto it = routines_.find(id);
    // A routine can be stopped only through the behaviour that started it; a foreign or finished
    // id is ignored.
    if (it == routines_.end() || it->second.ownerPtr != &owner) return;
    if (id == runningRoutine_) {
        // The code of a running routine is still executing in its frame, so the frame cannot be
        // destroyed here.
        it->second.dead = true;  // freed when it returns control
        return;
    }
    it->second.handle.destroy();
    routines_.erase(it);
}

void World::stopAllRoutines(Behaviour& owner) {
    killRoutinesOf(owner);
}

void World::killRoutinesOf(Component& c) {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->second.ownerPtr != &c) {
            ++it;
            continue;
        }
        // The running routine, and one already marked, are left for resumeRoutine() to free.
        if (it->first == runningRoutine_ || it->second.dead) {
            it->second.dead = true;
            ++it;
            continue;
        }
        it->second.handle.destroy();
        it = routines_.erase(it);
    }
}

// ---- objects --------------------------------------------------------------------------------

GameObject& World::createStaged(std::string name, GameObject* parent) {
    // A staged object exists in memory but is in no index or root list, and none of its hooks has
    // run. It ends either in commit(), which makes it live, or in discardStaged(). The memory
    // comes from the pool, so it is given back by calling the destructor and then releasing the
    // slot.
    auto* o = new (objectPool().allocate()) GameObject();
    o->name_ = std::move(name);
    o->creationId_ = nextCreationId_++;
    o->transform_.type_ = &platform::Registry::instance().ensure<Transform>();
    o->transform_.creationId_ = o->creationId_;
    // The Transform is part of the object and has no hooks to wait for, so it counts as awoken and
    // started from the beginning.
    o->transform_.flags_ = Component::kEnabled | Component::kAwoken | Component::kStarted;
    if (parent) {
        // Listed under its parent, or freed: nothing is left that no one would free.
        try {
            parent->transform_.children_.push_back(&o->transform_);
        } catch (...) {
            o->~GameObject();
            objectPool().release(o);
            throw;
        }
        // The link upwards is set after the parent's list has taken the child. The active state
        // follows the parent for now; registerLive() carries it over to the component flags.
        o->transform_.parent_ = &parent->transform_;
        o->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return *o;
}

Component& World::addStagedComponent(GameObject& object, const platform::TypeInfo& type) {
    if (!type.create) throw std::invalid_argument(type.name + " cannot be added to an object");
    Component* c = type.createComponent();
    c->gameObject_ = &object;
    c->type_ = &type;
    c->creationId_ = nextCreationId_++;
    c->flags_ = Component::kEnabled;
    // The active bit mirrors the object's state at this moment; registerLive() and refreshActive()
    // set it again when that state changes before the commit.
    if (object.activeInHierarchy_) c->flags_ |= Component::kActive;
    try {
        object.components_.push_back(c);
    } catch (...) {
        // The object's list could not take the component, so nothing would own it; it is destroyed
        // before the error goes on.
        type.destroy(c);
        throw;
    }
    return *c;
}

GameObject& World::createObject(std::string name) {
    GameObject& o = createStaged(std::move(name), nullptr);
    commit(o, true);
    return o;
}

Component& World::addComponent(GameObject& object, const platform::TypeInfo& type) {
    if (object.isTemplate_) throw std::logic_error("components cannot be added to a template at run time");
    Component& c = addStagedComponent(object, type);
    // On a staged object the component just waits, and commit() registers and wakes it together
    // with the rest. On a live, active object awake has already run when this function returns; on
    // an inactive one it comes when the object is first switched on.
    if (!object.live_) return c;
    registerComponent(c);
    if (object.activeInHierarchy_) awaken(c);
    return c;
}

// Makes a component of a live object part of the indices and the dispatch lists.
void World::registerComponent(Component& c) {
    c.flags_ |= Component::kLive;
    // The bucket is that of the exact type. Searches for a base type go through
    // forEachAcceptedBucket(), which asks which buckets fit.
    byType_[c.type_].push_back(&c);
    if (!c.type_->isBehaviour) {
        c.flags_ |= Component::kStarted;
        return;
    }
    auto* b = static_cast<Behaviour*>(&c);
    // The hook bits of the type decide the lists, so a frame does not visit behaviours that have
    // nothing to do in that phase.
    const uint32_t hooks = c.type_->hooks;
    if (hooks & platform::kHookUpdate) updateList_.push_back(b);
    if (hooks & platform::kHookLateUpdate) lateList_.push_back(b);
    if (hooks & platform::kHookFixedUpdate) fixedList_.push_back(b);
    if (hooks & platform::kHookGui) guiList_.push_back(b);
    if (!(c.flags_ & Component::kStarted)) pendingStart_.push_back(b);
}

// awake, then onEnable if the behaviour is still there and running.
void World::awaken(Component& c) {
    // The flag is set before awake runs, so that a hook which switches the object off and on again
    // does not cause a second awake.
    c.flags_ |= Component::kAwoken;
    if (!c.type_->isBehaviour) return;
    auto* b = static_cast<Behaviour*>(&c);
    const Handle h = c.handle();
    guard(c, "awake", [b] { b->awake(); });
    if (HandleTable::resolve(h) == &c && (c.flags_ & Component::kRunnable) == Component::kRunnable)
        guard(c, "onEnable", [b] { b->onEnable(); });
}

void World::collectPreorder(GameObject& root, std::vector<GameObject*>& out) const {
    // A parent comes before its children, and children come in their order. cloneStaged() relies
    // on this to pair copies with originals.
    out.push_back(&root);
    for (Transform* c : root.transform_.children_) collectPreorder(c->gameObject(), out);
}

void World::registerLive(GameObject& root) {
    // The whole hierarchy is registered before wake() runs the first hook, so an awake can already
    // find any object of it by name, tag or type.
    std::vector<GameObject*> all;
    collectPreorder(root, all);
    for (GameObject* o : all) {
        o->live_ = true;
        o->transform_.flags_ |= Component::kLive | (o->activeInHierarchy_ ? Component::kActive : 0);
        allObjects_.push_back(o);
        insertSorted(byName_[o->name_], o);
        insertSorted(byTag_[o->tag_], o);
        for (Component* c : o->components_) {
            // Parents may have been attached or switched since the component was staged, so its
            // active bit is set from the object's present state.
            if (o->activeInHierarchy_)
                c->flags_ |= Component::kActive;
            else
                c->flags_ &= ~Component::kActive;
            registerComponent(*c);
        }
    }
}

// Runs awake and onEnable for the components of the active objects of a new hierarchy.
void World::wake(GameObject& root) {
    std::vector<GameObject*> all;
    collectPreorder(root, all);
    // The handles are gathered first because an awake hook may add, destroy or move objects of
    // this very hierarchy.
    std::vector<Handle> handles;
    for (GameObject* o : all)
        for (Component* c : o->components_) handles.push_back(c->handle());
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        // Skips components that a hook has removed, switched off or already woken in the meantime.
        // Those on inactive objects get their awake later, from refreshActive().
        if (c && c->gameObject_->activeInHierarchy_ && !(c->flags_ & Component::kAwoken)) awaken(*c);
    }
}

void World::commit(GameObject& root, bool asRoot) {
    // `asRoot` alone is not enough: an object that has a parent is reached through it and must not
    // be listed as a root too.
    if (asRoot && !root.transform_.parent_) roots_.push_back(&root);
    registerLive(root);
    wake(root);
}

void World::setActive(GameObject& object, bool active) {
    if (object.activeSelf_ == active) return;
    object.activeSelf_ = active;
    refreshActive(object);
}

void World::refreshActive(GameObject& object) {
    const Transform* p = object.transform_.parent_;
    // An object is active when its own switch is on and its parent is active. Switching on a child
    // under an inactive parent changes only activeSelf_, so the function returns at the next line
    // without any hook.
    const bool now = object.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == object.activeInHierarchy_) return;

    // Every object below whose state follows this one changes with it.
    std::vector<GameObject*> changed;
    // All states are updated before the first hook runs, so hooks see the final picture. The walk
    // stops at an object whose state stays the same: a child that is itself switched off does not
    // follow its parent, and neither does anything below it.
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        const Transform* pp = o.transform_.parent_;
        const bool state = o.activeSelf_ && (!pp || pp->gameObject().activeInHierarchy_);
        if (state == o.activeInHierarchy_) return;
        o.activeInHierarchy_ = state;
        changed.push_back(&o);
        for (Transform* c : o.transform_.children_) walk(c->gameObject());
    };
    walk(object);

    // For a staged hierarchy only the flags change. Its hooks wait for commit().
    if (!object.live_) {
        for (GameObject* o : changed)
            for (Component* c : o->components_) {
                if (now)
                    c->flags_ |= Component::kActive;
                else
                    c->flags_ &= ~Component::kActive;
            }
        return;
    }

    std::vector<Handle> handles;
    for (GameObject* o : changed) {
        if (now)
            o->transform_.flags_ |= Component::kActive;
        else
            o->transform_.flags_ &= ~Component::kActive;
        for (Component* c : o->components_) handles.push_back(c->handle());
    }
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        if (!c) continue;
        // Remembered before the flags change, so that onEnable and onDisable run only on a real
        // change.
        const bool wasRunnable = (c->flags_ & Component::kRunnable) == Component::kRunnable;
        if (now) {
            if (!c->gameObject_->activeInHierarchy_) continue;  // switched off again by a hook meanwhile
            c->flags_ |= Component::kActive;
            if (!c->type_->isBehaviour) {
                c->flags_ |= Component::kAwoken;
                continue;
            }
            auto* b = static_cast<Behaviour*>(c);
            if (!(c->flags_ & Component::kAwoken)) {
                // First activation: an object that was inactive when it went live has not had its
                // awake yet. The flag is set before the call, as in awaken().
                c->flags_ |= Component::kAwoken;
                guard(*c, "awake", [b] { b->awake(); });
            }
            if (HandleTable::resolve(h) == c && !wasRunnable &&
                (c->flags_ & Component::kRunnable) == Component::kRunnable)
                guard(*c, "onEnable", [b] { b->onEnable(); });
        } else {
            // A hook has switched the object on again in the meantime, so this component is left
            // alone.
            if (c->gameObject_->activeInHierarchy_) continue;
            c->flags_ &= ~Component::kActive;
            if (!c->type_->isBehaviour) continue;
            auto* b = static_cast<Behaviour*>(c);
            // Routines end when their object goes inactive. Disabling just the behaviour, in
            // setEnabled(), lets them run on.
            killRoutinesOf(*c);
            if (wasRunnable) guard(*c, "onDisable", [b] { b->onDisable(); });
        }
    }
}

void World::setEnabled(Behaviour& b, bool enabled) {
    if (b.enabled() == enabled) return;
    // Hooks follow a change of the runnable state, not of the flag. Enabling a behaviour on an
    // inactive object sets the bit only; onEnable comes when the object is switched on.
    const bool wasRunnable = (b.flags_ & Component::kRunnable) == Component::kRunnable;
    if (enabled)
        b.flags_ |= Component::kEnabled;
    else
        b.flags_ &= ~Component::kEnabled;
    const bool isRunnable = (b.flags_ & Component::kRunnable) == Component::kRunnable;
    if (!wasRunnable && isRunnable) {
        if (!(b.flags_ & Component::kAwoken)) {
            b.flags_ |= Component::kAwoken;
            guard(b, "awake", [&b] { b.awake(); });
        }
        guard(b, "onEnable", [&b] { b.onEnable(); });
    } else if (wasRunnable && !isRunnable) {
        guard(b, "onDisable", [&b] { b.onDisable(); });
    }
}

void World::setParent(Transform& child, Transform* parent, bool keepWorld) {
    if (parent == child.parent_) return;
    // Hanging an object under its own descendant would close a loop, and the recursive walks over
    // children would not end.
    if (parent && parent->isChildOf(child)) {
        log(child.gameObject().path() + ": setParent: refused, the new parent is inside the object");
        return;
    }
    GameObject& o = child.gameObject();
    if (parent && parent->gameObject().isTemplate_ != o.isTemplate_) {
        log(o.path() + ": setParent: refused, templates and scene objects do not mix");
        return;
    }
    // The world position, rotation and scale are read while the old parent is still linked,
    // because they depend on it.
    const platform::Vector3 pos = child.position();
    const platform::Quaternion rot = child.rotation();
    const platform::Vector3 scale = child.lossyScale();
    // A live object without a parent is in roots_; a staged one is in neither list, so nothing is
    // removed for it.
    if (child.parent_)
        eraseOne(child.parent_->children_, &child);
    else if (o.live_)
        eraseOne(roots_, &o);
    child.parent_ = parent;
    if (parent)
        parent->children_.push_back(&child);
    else if (o.live_)
        roots_.push_back(&o);
    if (keepWorld) {
        child.setPosition(pos);
        child.setRotation(rot);
        // The world scale as far as axes allow: per axis, over the new parent's world scale (an
        // axis the parent flattens to 0 keeps its local value).
        const platform::Vector3 p = parent ? parent->lossyScale() : platform::Vector3::one();
        platform::Vector3 local = child.localScale();
        // An object of world scale 2 moved under a parent of scale 4 gets a local scale of 0.5 and
        // so keeps its size. The check for 0 avoids a division by zero.
        if (p.x != 0.0f) local.x = scale.x / p.x;
        if (p.y != 0.0f) local.y = scale.y / p.y;
        if (p.z != 0.0f) local.z = scale.z / p.z;
        child.setLocalScale(local);
    }
    // The new parent may be inactive where the old one was active, or the reverse; this runs the
    // hooks that follow from it.
    refreshActive(o);
}

void World::setName(GameObject& object, std::string name) {
    // The object leaves its bucket under the old name before the name changes and joins the new
    // one afterwards. The index must agree with name_, because compactLists() finds the bucket of
    // a dead object by it.
    if (object.live_) eraseOne(byName_[object.name_], &object);
    object.name_ = std::move(name);
    if (object.live_) insertSorted(byName_[object.name_], &object);
}

void World::setTag(GameObject& object, std::string tag) {
    // Same order as in setName(): out under the old tag, in under the new one.
    if (object.live_) eraseOne(byTag_[object.tag_], &object);
    object.tag_ = std::move(tag);
    if (object.live_) insertSorted(byTag_[object.tag_], &object);
}

// ---- destroying -----------------------------------------------------------------------------

// A destroy with a delay waits in the timed-call queue, in game time.
bool World::scheduleDestroy(Handle target, float delay) {
    // False tells the caller to go ahead now. That covers a delay that is 0, negative, NaN or
    // infinite.
    if (!(delay > 0.0f) || !std::isfinite(delay)) return false;
    Scheduler::Entry e;
    e.kind = Scheduler::Kind::Destroy;
    e.due = time_.time + delay;
    e.owner = target;
    scheduler_.add(e);
    return true;
}

void World::destroy(GameObject& object, float delay) {
    if (object.isTemplate_) {
        log(object.path() + ": destroy: templates cannot be destroyed");
        return;
    }
    if (scheduleDestroy(object.handle(), delay)) return;
    // A second request in the same frame changes nothing. A delayed request does not set the flag,
    // so an immediate one can still overtake it.
    if (object.destroying_) return;
    object.destroying_ = true;
    // The object stays usable until flushDestroys(). A handle is queued because the object may be
    // freed earlier, along with its parent for example.
    destroyQueue_.push_back(object.handle());
}

void World::destroy(Component& component, float delay) {
    // Objects hold their Transform as a member, so it cannot be destroyed on its own.
    if (&component == &component.gameObject().transform()) {
        log(component.gameObject().path() + ": destroy: a Transform goes only with its object");
        return;
    }
    if (component.gameObject().isTemplate_) {
        log(component.gameObject().path() + ": destroy: templates cannot be changed");
        return;
    }
    if (scheduleDestroy(component.handle(), delay)) return;
    if (component.flags_ & Component::kDestroying) return;
    component.flags_ |= Component::kDestroying;
    destroyQueue_.push_back(component.handle());
}

void World::flushDestroys() {
    // Destroys requested by onDisable/onDestroy hooks are handled in the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // The queue's length is read again on each turn, since hooks may append to it. An object
        // that has already gone with its parent no longer resolves and is skipped.
        platform::Object* o = HandleTable::resolve(destroyQueue_[i]);
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o))
            destroyNow(*go, true);
        else if (auto* c = dynamic_cast<Component*>(o))
            destroyComponentNow(*c, true);
    }
    destroyQueue_.clear();
}

void World::destroyNow(GameObject& object, bool hooks) {
    std::vector<GameObject*> all;
    collectPreorder(object, all);
    std::vector<Handle> handles;
    for (GameObject* o : all) {
        // The whole hierarchy is marked before the first hook, so a hook that calls destroy() on a
        // part of it does not queue that part again.
        o->destroying_ = true;
        for (Component* c : o->components_) {
            c->flags_ |= Component::kDestroying;
            handles.push_back(c->handle());
        }
    }
    // The hooks of the entire hierarchy run while all of it still exists; freeing starts only
    // below.
    if (hooks && object.live_) destroyHooks(handles);
    // A hook may have destroyed the object already (through a scene change it cannot, so only the
    // handle check matters).
    if (HandleTable::resolve(object.handle()) != &object) return;
    Transform* parent = object.transform_.parent_;
    if (parent)
        eraseOne(parent->children_, &object.transform_);
    else if (object.live_)
        listsDirty_ = true;  // leaves roots_ at the list upkeep
    if (object.isTemplate_) eraseOne(templateRoots_, &object);
    // The object has left its parent's list above, so freeObject() can work on the hierarchy by
    // itself.
    object.transform_.parent_ = nullptr;
    freeObject(object);
}

// onDisable for every running behaviour, then onDestroy for every awake one. A behaviour gets
// each at most once, also when its object is destroyed again from a hook.
void World::destroyHooks(const std::vector<Handle>& handles) {
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        if (!c || !c->type_->isBehaviour) continue;
        auto* b = static_cast<Behaviour*>(c);
        if ((c->flags_ & Component::kRunnable) == Component::kRunnable) {
            // Clearing the enabled bit first makes the runnable test fail from now on, which is
            // what keeps onDisable from running twice. The second loop starts after every
            // onDisable has run.
            c->flags_ &= ~Component::kEnabled;
            guard(*c, "onDisable", [b] { b->onDisable(); });
        }
    }
    for (Handle h : handles) {
        auto* c = static_cast<Component*>(HandleTable::resolve(h));
        if (!c || !c->type_->isBehaviour || !(c->flags_ & Component::kAwoken)) continue;
        // The awoken bit plays the same part for onDestroy. A behaviour that never had its awake
        // gets no onDestroy either.
        c->flags_ &= ~Component::kAwoken;
        auto* b = static_cast<Behaviour*>(c);
        guard(*c, "onDestroy", [b] { b->onDestroy(); });
    }
}

void World::destroyComponentNow(Component& c, bool hooks) {
    if (hooks && c.gameObject_->live_) {
        const Handle h = c.handle();
        destroyHooks({h});
        // A hook may have freed the component; after that only its address may be compared.
        if (HandleTable::resolve(h) != &c) return;
    }
    eraseOne(c.gameObject_->components_, &c);
    freeComponent(c);
}

void World::unindex(GameObject& o) {
    // When the whole scene is freed the lists are cleared in one go, so nothing is marked. The
    // object then does not count as dead, and freeObject() releases its memory at once.
    if (!o.live_ || freeingAll_) return;
    // The name, tag and object lists drop it at the upkeep; until then look-ups skip it.
    o.activeInHierarchy_ = false;
    o.dead_ = true;
    listsDirty_ = true;
}

void World::freeComponent(Component& c) {
    // Systems hear of it first, while the component is still intact.
    for (System* s : systems_) s->componentDestroyed(*this, c);
    // A staged component is in no list, and during a full unload the lists are about to be
    // cleared, so both are destroyed at once. In a full unload routines and timed calls are
    // already gone, which makes the two calls below needless.
    if (freeingAll_ || !(c.flags_ & Component::kLive)) {
        if (!freeingAll_) {
            killRoutinesOf(c);
            scheduler_.forget(c.handle());
        }
        c.type_->destroy(&c);
        return;
    }
    killRoutinesOf(c);
    scheduler_.forget(c.handle());
    // The lists, and perhaps a loop that is running, still hold this pointer. The component is
    // therefore marked and switched off, its handle stops resolving, and the memory stays until
    // reap().
    c.flags_ |= Component::kDead;
    c.flags_ &= ~(Component::kActive | Component::kEnabled);
    HandleTable::release(c.handle());
    deadComponents_.push_back(&c);
    listsDirty_ = true;
}

void World::freeObject(GameObject& object) {
    // No copies of the lists: freeing runs while errors (a failed allocation among them) unwind,
    // and freeing a child or a component leaves its parent's lists alone.
    for (Transform* child : object.transform_.children_) {
        // With its parent link cut, the child does not touch the list that this loop is walking.
        child->parent_ = nullptr;
        freeObject(child->gameObject());
    }
    object.transform_.children_.clear();
    // This comes before the components are freed and decides the end of the function: a live
    // object becomes dead here and is kept, a staged one is freed directly.
    unindex(object);
    for (Component* c : object.components_) freeComponent(*c);
    object.components_.clear();
    scheduler_.forget(object.handle());
    // A dead object may still be in the name, tag and object lists. Its handles are released now
    // so that look-ups by handle fail, and its memory waits for reap().
    if (object.dead_) {
        HandleTable::release(object.handle());
        HandleTable::release(object.transform_.handle());
        deadObjects_.push_back(&object);
        return;
    }
    object.~GameObject();
    objectPool().release(&object);
}

void World::compactLists() {
    if (!listsDirty_) return;
    auto goneBehaviour = [](const Behaviour* b) { return !b || (b->flags_ & Component::kDead); };
    auto goneComponent = [](const Component* c) { return !c || (c->flags_ & Component::kDead); };
    auto goneObject = [](const GameObject* o) { return !o || o->dead_; };
    for (auto* list : {&updateList_, &lateList_, &fixedList_, &guiList_, &pendingStart_})
        std::erase_if(*list, goneBehaviour);
    for (auto& [t, v] : byType_) std::erase_if(v, goneComponent);
    if (!deadObjects_.empty()) {
        std::erase_if(allObjects_, goneObject);
        std::erase_if(roots_, goneObject);
        // Only the name and tag buckets of the objects that went, each once.
        std::unordered_set<std::vector<GameObject*>*> buckets;
        // Only the buckets that dead objects belong to need a pass. The set keeps a bucket shared
        // by many of them, such as a common tag, from being swept once per object.
        for (GameObject* o : deadObjects_) {
            if (auto it = byName_.find(o->name_); it != byName_.end()) buckets.insert(&it->second);
            if (auto it = byTag_.find(o->tag_); it != byTag_.end()) buckets.insert(&it->second);
        }
        for (auto* b : buckets) std::erase_if(*b, goneObject);
    } else {
        std::erase(allObjects_, nullptr);
    }
    listsDirty_ = false;
    // Must come last: the tests above read flags inside the dead objects, so their memory may go
    // only when no list points to them.
    reap();
}

void World::reap() {
    for (Component* c : deadComponents_) c->type_->destroy(c);
    deadComponents_.clear();
    for (GameObject* o : deadObjects_) {
        o->~GameObject();
        objectPool().release(o);
    }
    deadObjects_.clear();
}

// ---- look-ups -------------------------------------------------------------------------------

std::vector<GameObject*> World::objects() const {
    std::vector<GameObject*> out;
    // Inactive objects are included; dead ones that are still waiting for the list upkeep are
    // skipped.
    for (GameObject* o : allObjects_)
        if (o && !o->dead_) out.push_back(o);
    return out;
}

GameObject* World::resolvePath(std::string_view path) const {
    // A leading slash is optional: /Level/Door and Level/Door name the same object.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // The first part through the name index (creation order), not a walk over every root.
    auto it = byName_.find(first);
    if (it == byName_.end()) return nullptr;
    for (GameObject* r : it->second) {
        // A path starts at a root, but the name index also holds nested objects of the same name,
        // so those are passed over along with roots being destroyed.
        if (r->transform_.parent_ || r->destroying_) continue;
        if (slash == std::string_view::npos) return r;
        // When two roots are both called Level and the first has no Door, the search goes on with
        // the second. Activity is not checked here; find() does that.
        if (Transform* t = r->transform_.find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* World::find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // A name with a slash is a path from a root. A plain name matches at any depth, and the
        // oldest active object wins because the bucket is sorted by creation id.
        GameObject* o = resolvePath(nameOrPath);
        return o && o->activeInHierarchy_ ? o : nullptr;
    }
    auto it = byName_.find(nameOrPath);
    if (it == byName_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_) return o;
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_) return o;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_) out.push_back(o);
    return out;
}

template <class F>
void World::forEachAcceptedBucket(bool (*accepts)(Component*), F&& fn) {
    // The answer of `accepts` is stored per component type and asked only once, on the first
    // component found. It must therefore depend on the type alone, not on the state of that
    // component.
    auto& matches = typeMatches_[accepts];
    for (auto& [type, bucket] : byType_) {
        Component* first = nullptr;
        for (Component* c : bucket)
            if (c) {
                first = c;
                break;
            }
        if (!first) continue;
        auto m = matches.find(type);
        if (m == matches.end()) m = matches.emplace(type, accepts(first)).first;
        if (m->second) fn(bucket);
    }
}

platform::Component* World::findObjectOfType(bool (*accepts)(Component*)) {
    Component* best = nullptr;
    forEachAcceptedBucket(accepts, [&](const std::vector<Component*>& bucket) {
        for (Component* c : bucket) {
            if (!c || !c->gameObject_->activeInHierarchy_ || c->gameObject_->destroying_) continue;
            // Each bucket offers its first usable component, and the lowest creation id among
            // those offers wins. Hence the break after one candidate per bucket.
            if (!best || c->creationId_ < best->creationId_) best = c;
            break;
        }
    });
    return best;
}

namespace {
// Whether the object or one of its parents is to be removed at the end of the frame.
bool going(const GameObject& o) {
    // destroy() marks just the object it is given, and its descendants are marked only when it is
    // really removed. The walk up through the parents finds them before that.
    for (const platform::Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().isDestroying()) return true;
    return false;
}
}  // namespace

std::vector<platform::Component*> World::findObjectsOfType(bool (*accepts)(Component*)) {
    std::vector<Component*> out;
    forEachAcceptedBucket(accepts, [&](const std::vector<Component*>& bucket) {
        for (Component* c : bucket)
            if (c && c->gameObject_->activeInHierarchy_ && !going(*c->gameObject_)) out.push_back(c);
    });
    // Buckets are visited type by type, so the result is sorted to come out in creation order
    // whatever the types are.
    std::sort(out.begin(), out.end(),
              [](const Component* a, const Component* b) { return a->creationId_ < b->creationId_; });
    return out;
}

size_t World::countWithTag(std::string_view tag) {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return 0;
    // Objects due to go at the end of the frame, directly or with a parent, are not counted,
    // although findAllWithTag() still lists them.
    size_t n = 0;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !going(*o)) ++n;
    return n;
}

const platform::Template* World::findTemplate(std::string_view name) const {
    auto it = templates_.find(std::string(name));
    return it == templates_.end() ? nullptr : &it->second;
}

// ---- copies ---------------------------------------------------------------------------------

namespace {
using Remap = std::unordered_map<const platform::Object*, platform::Object*>;

void copyValue(const platform::TypeDesc* d, void* dst, const void* src, const Remap& remap) {
    switch (d->kind) {
        case platform::Kind::Ref: {
            platform::Object* o = d->getRef(src);
            // A reference to something inside the copied hierarchy is turned to its counterpart in
            // the copy; one to anything outside stays as it is. A panel that refers to its own
            // label gets the new label, while both panels go on sharing an outside asset. Null is
            // not in the map and stays null.
            auto it = remap.find(o);
            d->setRef(dst, it == remap.end() ? o : it->second);
            return;
        }
        case platform::Kind::Vector: {
            const size_t n = d->vectorSize(src);
            d->vectorResize(dst, n);
            // Elements are copied one at a time instead of assigning the whole vector, because
            // they may hold references that need the same treatment.
            for (size_t i = 0; i < n; ++i)
                copyValue(d->element, d->vectorAt(dst, i), d->vectorAt(const_cast<void*>(src), i), remap);
            return;
        }
        case platform::Kind::Record:
            for (const auto& f : d->record->fields)
                copyValue(f.type, f.address(dst), f.address(const_cast<void*>(src)), remap);
            return;
        case platform::Kind::Event: {
            auto& to = *static_cast<platform::Event*>(dst);
            // Operations and arguments are taken over whole; afterwards only the targets inside
            // the copied hierarchy are changed.
            to = *static_cast<const platform::Event*>(src);
            for (auto& c : to.calls) {
                auto it = remap.find(c.target.get());
                if (it != remap.end())
                    c.target = platform::Ref<Component>(static_cast<Component*>(it->second));
            }
            return;
        }
        case platform::Kind::Opaque:
            // Nothing is copied, so the new component keeps the value its constructor gave it.
            return;
        default:
            if (d->assign) d->assign(dst, src);
    }
}

void cloneTree(World& w, const GameObject& src, GameObject* parent, Remap& remap,
               std::vector<std::pair<const Component*, Component*>>& pairs, GameObject*& out) {
    GameObject& o = w.createStaged(src.name(), parent);
    // Handed out at once, so that cloneStaged() can discard the unfinished copy when a later step
    // throws.
    out = &o;
    remap[&src] = &o;
    remap[&src.transform()] = &o.transform();
    o.transform().setLocalPosition(src.transform().localPosition());
    o.transform().setLocalRotation(src.transform().localRotation());
    o.transform().setLocalScale(src.transform().localScale());
    for (const Component* c : src.components()) {
        Component& copy = w.addStagedComponent(o, c->type());
        remap[c] = &copy;
        // Fields are not copied yet: a reference may point to an object further on in the walk,
        // which has no entry in `remap` so far.
        pairs.emplace_back(c, &copy);
    }
    for (Transform* child : src.transform().children()) {
        GameObject* ignored = nullptr;
        // Nested copies hang under `o` from the moment they are created, so discarding the root
        // takes them along and their own result is not needed.
        cloneTree(w, child->gameObject(), &o, remap, pairs, ignored);
    }
}
}  // namespace

GameObject& World::cloneStaged(const GameObject& source) {
    Remap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* root = nullptr;
    try {
        cloneTree(*this, source, nullptr, remap, pairs, root);
        // Tags, layers, active flags and fields once every object of the copy exists.
        std::vector<GameObject*> copies;
        collectPreorder(*root, copies);
        std::vector<const GameObject*> originals;
        std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
            originals.push_back(&g);
            for (Transform* c : g.transform().children()) walk(c->gameObject());
        };
        walk(source);
        // Both lists were gathered parent first and in child order, so entry i of one belongs to
        // entry i of the other.
        for (size_t i = 0; i < copies.size(); ++i) {
            copies[i]->tag_ = originals[i]->tag_;
            copies[i]->layer_ = originals[i]->layer_;
            copies[i]->activeSelf_ = originals[i]->activeSelf_;
        }
        for (GameObject* c : copies) {
            const Transform* p = c->transform_.parent_;
            // Parents come first in `copies`, so the parent's state is already final when a child
            // reads it. The root of the copy has no parent and depends on its own switch alone.
            c->activeInHierarchy_ = c->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
        }
        for (auto [from, to] : pairs) {
            // Staged components start enabled, so only the disabled case has to be carried over.
            if (!(from->flags_ & Component::kEnabled)) to->flags_ &= ~Component::kEnabled;
            if (to->gameObject_->activeInHierarchy_)
                to->flags_ |= Component::kActive;
            else
                to->flags_ &= ~Component::kActive;
            for (const auto& f : from->type().fields)
                copyValue(f.type, f.address(static_cast<platform::Object*>(to)),
                          f.address(static_cast<platform::Object*>(const_cast<Component*>(from))), remap);
        }
    } catch (...) {
        // A copy that could not be finished (memory ran out) goes whole.
        if (root) discardStaged(*root);
        throw;
    }
    return *root;
}

GameObject& World::instantiate(const GameObject& source, const platform::Vector3* position,
                               const platform::Quaternion* rotation, Transform* parent) {
    // The copy stays staged until commit() at the end, so awake and onEnable see the final parent,
    // place and field values.
    GameObject& copy = cloneStaged(source);
    if (parent) {
        if (parent->gameObject().isTemplate_) {
            // The copy belongs to no list yet and would be lost with the exception, so it is
            // discarded first.
            discardStaged(copy);
            throw std::logic_error("instantiate: the parent is a template");
        }
        copy.transform_.parent_ = parent;
        parent->children_.push_back(&copy.transform_);
        // The copy keeps its local values under the new parent.
        std::vector<GameObject*> all;
        collectPreorder(copy, all);
        for (GameObject* o : all) {
            const Transform* p = o->transform_.parent_;
            // Every object here has a parent, the copied root included, since it was attached just
            // above. The list runs parent first, so states pass down correctly.
            o->activeInHierarchy_ = o->activeSelf_ && p->gameObject().activeInHierarchy_;
            for (Component* c : o->components_) {
                if (o->activeInHierarchy_)
                    c->flags_ |= Component::kActive;
                else
                    c->flags_ &= ~Component::kActive;
            }
        }
    }
    // Set after attaching, because setPosition() and setRotation() work on world values, which
    // depend on the parent.
    if (position) copy.transform_.setPosition(*position);
    if (rotation) copy.transform_.setRotation(*rotation);
    commit(copy, parent == nullptr);
    return copy;
}

void World::discardStaged(GameObject& root) {
    // Frees without hooks. The link to the parent is cut first, so no list keeps a pointer to the
    // freed object.
    if (root.transform_.parent_) {
        eraseOne(root.transform_.parent_->children_, &root.transform_);
        root.transform_.parent_ = nullptr;
    }
    freeObject(root);
}

// ---- scenes ---------------------------------------------------------------------------------

int World::sceneCount() const {
    return static_cast<int>(content_->scenes().size());
}

std::optional<int> World::sceneIndexOf(std::string_view name) const {
    return content_->indexOf(name);
}

std::shared_ptr<platform::AsyncOperation> World::queueLoad(int index, bool async) {
    // The index is used unchecked; callers pass it through listed() or sceneIndexOf() first.
    const auto& entry = content_->scenes()[static_cast<size_t>(index)];
    PendingLoad load;
    load.name = entry.name;
    load.index = index;
    load.file = entry.file;
    if (async) {
        // The presence of an operation is what marks a background load: processSceneLoads()
        // spreads those over several frames and handles a load without one in a single step.
        load.op = std::make_shared<platform::AsyncOperation>(entry.name);
    } else {
        // An immediate load replaces whatever was still loading.
        for (auto& l : loads_) {
            if (l.op) l.op->fail("replaced by a later load of \"" + entry.name + "\"");
            // A load that had already built its scene owns staged objects, and they would be lost
            // when the queue is cleared.
            if (l.staged) SceneLoader::discard(*this, *l.staged);
        }
        loads_.clear();
    }
    loads_.push_back(std::move(load));
    return loads_.back().op;
}

// The list index of a scene to load, or nothing (with one log line) when the list lacks it.
std::optional<int> World::listed(const char* what, std::string_view name) const {
    auto index = sceneIndexOf(name);
    if (!index) log(std::string(what) + ": no scene \"" + std::string(name) + "\" in the scene list");
    return index;
}

std::optional<int> World::listed(const char* what, int index) const {
    if (index >= 0 && index < sceneCount()) return index;
    log(std::string(what) + ": no scene number " + std::to_string(index) + " in the scene list (" +
        std::to_string(sceneCount()) + " scenes)");
    return std::nullopt;
}

namespace {
std::shared_ptr<platform::AsyncOperation> unknownScene(std::string name) {
    // Callers of loadSceneAsync() get an operation even for an unknown scene, one that has already
    // failed, so they need no null check.
    auto op = std::make_shared<platform::AsyncOperation>(std::move(name));
    op->fail("no such scene");
    return op;
}
}  // namespace

void World::loadScene(std::string_view name) {
    // This only queues the load. The running scene goes on until the end of the frame, when
    // processSceneLoads() switches.
    if (auto index = listed("loadScene", name)) queueLoad(*index, false);
}

void World::loadScene(int index) {
    if (listed("loadScene", index)) queueLoad(index, false);
}

std::shared_ptr<platform::AsyncOperation> World::loadSceneAsync(std::string_view name) {
    auto index = listed("loadSceneAsync", name);
    return index ? queueLoad(*index, true) : unknownScene(std::string(name));
}

std::shared_ptr<platform::AsyncOperation> World::loadSceneAsync(int index) {
    return listed("loadSceneAsync", index) ? queueLoad(index, true) : unknownScene(std::to_string(index));
}

std::optional<std::string> World::buildStaged(PendingLoad& load) {
    try {
        // Errors from reading the document and from building the scene both come back as text.
        // Building leaves the running scene in place, so a refused load does not end it.
        load.staged = SceneLoader::build(*this, content_->document(load.file), load.name);
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

void World::processSceneLoads() {
    if (loads_.empty()) return;
    // One entry at most is advanced per frame, the oldest. Later background loads wait until it
    // has finished or failed.
    PendingLoad& load = loads_.front();
    if (load.op) {
        // A background load reads its file in its first frame, builds the scene in its second,
        // and switches in once its frames (three unless set) have passed.
        if (load.stage < loadFrames_) {
            const int stage = load.stage++;
            if (stage == 0) {
                try {
                    content_->document(load.file);
                } catch (const std::exception& e) {
                    log(std::string("loadSceneAsync: \"") + load.name + "\" refused: " + e.what());
                    load.op->fail(e.what());
                    loads_.erase(loads_.begin());
                    return;
                }
            } else if (stage == 1) {
                if (auto err = buildStaged(load)) {
                    log("loadSceneAsync: \"" + load.name + "\" refused: " + *err);
                    load.op->fail(*err);
                    loads_.erase(loads_.begin());
                    return;
                }
            }
            // Progress reaches 0.9 in the last waiting frame. With three frames it goes 0.3, 0.6,
            // 0.9, and the fourth call goes past this block and switches.
            load.op->setProgress(static_cast<float>((stage + 1) * 0.9 / loadFrames_));
            return;
        }
    } else if (auto err = buildStaged(load)) {
        log("loadScene: \"" + load.name + "\" refused: " + *err);
        loads_.erase(loads_.begin());
        return;
    }
    // The entry leaves the queue before the switch. Hooks of the old scene may queue further
    // loads, which would move or clear `loads_` and with it the object that `load` refers to.
    PendingLoad done = std::move(load);
    loads_.erase(loads_.begin());
    switchTo(done);
    // The operation finishes only after the new scene is committed and its awake hooks have run.
    if (done.op) done.op->finish();
}

void World::unloadScene() {
    // onDisable / onDestroy of the going scene may make new objects: they go with it, in further
    // passes (the last one without hooks, so a hook that always makes another cannot keep it alive).
    auto alive = [](Handle h) { return static_cast<GameObject*>(HandleTable::resolve(h)); };
    // Each pass takes the present roots out of the list; what is in it afterwards was made by
    // hooks and is handled by the next pass.
    for (int pass = 0; !roots_.empty(); ++pass) {
        // Handles, not pointers: a hook may free any of these objects.
        std::vector<Handle> going;
        for (GameObject* r : std::exchange(roots_, {}))
            if (!r->dead_) going.push_back(r->handle());
        // Every hook runs while the whole scene still exists, then the objects are freed.
        if (pass < 4) {
            // Passes 0 to 3 run hooks. From the fifth pass on none run, so no new objects appear
            // and the loop ends.
            for (Handle h : going) {
                GameObject* r = alive(h);
                if (!r) continue;
                std::vector<GameObject*> all;
                collectPreorder(*r, all);
                std::vector<Handle> handles;
                for (GameObject* o : all)
                    for (Component* c : o->components_) handles.push_back(c->handle());
                destroyHooks(handles);
            }
        }
        // Removes what the hooks asked to destroy. Handles in `going` that this frees no longer
        // resolve and are skipped below.
        flushDestroys();
        // When the hooks made nothing new, nothing of the scene stays: the indices, lists,
        // routines and timed calls go whole instead of entry by entry (which costs time in
        // proportion to the scene for every object).
        const bool everything =
            std::all_of(roots_.begin(), roots_.end(), [](const GameObject* r) { return r->dead_; });
        if (everything) {
            // The table holds plain coroutine handles, so clearing it alone would not free the
            // frames.
            for (auto& [id, r] : routines_) r.handle.destroy();
            routines_.clear();
            nextFrameRoutines_.clear();
            scheduler_.clear();
        }
        // While this is set, freeComponent() and unindex() skip the upkeep per entry and free
        // memory directly. That is right only because the lists are cleared straight afterwards.
        freeingAll_ = everything;
        for (Handle h : going)
            if (GameObject* r = alive(h)) destroyNow(*r, false);
        freeingAll_ = false;
        if (everything) {
            // These lists now point at freed memory and must be emptied before anything reads
            // them.
            allObjects_.clear();
            byName_.clear();
            byTag_.clear();
            byType_.clear();
            for (auto* list : {&updateList_, &lateList_, &fixedList_, &guiList_, &pendingStart_})
                list->clear();
        }
    }
    // destroyNow() takes each template out of templateRoots_, so the loop below runs over a
    // separate list of handles.
    std::vector<Handle> templates;
    for (GameObject* t : templateRoots_) templates.push_back(t->handle());
    for (Handle h : templates)
        if (GameObject* t = alive(h)) destroyNow(*t, false);
    roots_.clear();
    templateRoots_.clear();
    templates_.clear();
    // Repeated for the case where the last pass did not clear them, because hooks had made new
    // objects.
    for (auto& [id, r] : routines_) r.handle.destroy();
    routines_.clear();
    nextFrameRoutines_.clear();
    scheduler_.clear();
    destroyQueue_.clear();
    // Forces the upkeep even if nothing has marked the lists, so that dead objects are freed
    // before the next scene comes in.
    listsDirty_ = true;
    compactLists();
}

void World::switchTo(PendingLoad& load) {
    // The new scene must already be built and in `load.staged`: from here the old one is gone and
    // there is no way back.
    unloadScene();
    // Between two scenes no play is going on, so the store can do its slower upkeep here.
    store_->checkpoint();
    for (System* s : systems_) s->sceneChanged(*this);
    // The name and index are set before the commit, so awake hooks of the new scene already see
    // them.
    sceneName_ = load.name;
    sceneIndex_ = load.index;
    SceneLoader::commit(*this, *load.staged);
    load.staged.reset();
}

std::optional<std::string> World::loadSceneNow(std::string_view nameOrAlias) {
    // Unlike loadScene(), this switches before it returns. It has to be called between frames, not
    // from a hook, because unloading frees the objects whose code would still be running.
    auto index = sceneIndexOf(nameOrAlias);
    if (!index) return "no scene \"" + std::string(nameOrAlias) + "\" in the scene list";
    PendingLoad load;
    // The name is taken from the scene list, so an alias ends up as the scene's proper name.
    load.name = content_->scenes()[static_cast<size_t>(*index)].name;
    load.index = *index;
    load.file = content_->scenes()[static_cast<size_t>(*index)].file;
    if (auto err = buildStaged(load)) return err;
    switchTo(load);
    return std::nullopt;
}

std::optional<std::string> World::loadSceneFile(const std::string& path) {
    try {
        const yaml::Document doc = yaml::parseFile(path);
        // The parsed document lives only for this call, which is enough because the scene is built
        // and switched in before it returns.
        return loadSceneDocument(doc);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

std::optional<std::string> World::loadSceneDocument(const yaml::Document& doc) {
    PendingLoad load;
    try {
        load.staged = SceneLoader::build(*this, doc, "");
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    load.name = load.staged->name;
    // A document that is not in the scene list can still be loaded; its index is then -1.
    load.index = content_->indexOf(load.name).value_or(-1);
    switchTo(load);
    return std::nullopt;
}

}  // namespace engine
