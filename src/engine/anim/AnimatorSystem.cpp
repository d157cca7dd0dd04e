/*
 * Plays animator controllers: each frame it moves the layers of each runnable animator through
 * their states, transitions and crossfades, sends the states' timed events as messages, and then
 * applies root motion and the fade alpha. Attached animators sit in a list ordered by creation id,
 * and animate walks it, going through advance and advanceLayer to fireEvents. Messages run game
 * code that may destroy, disable or attach animators in mid-walk. So list entries are checked
 * before use, new ones wait in a pending list, and a step is dropped once its animator has
 * changed.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Content.h"
#include "engine/anim/ControllerLoader.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/ui/CanvasGroup.h"

namespace engine {

using platform::Animator;
using platform::Component;
using Controller = platform::AnimatorController;

namespace {
// Exit times within this of the frame's end fire in this frame, so sums of frame times that
// round a little short do not hold a state for one more frame.
constexpr double kEpsilon = 1e-5;
// Limit per layer and step. Transitions that are due at once use up no time, so a ring of them
// would keep advanceLayer looping; past the limit the layer plays out the rest of the step without
// starting another.
constexpr int kMaxTransitionsPerStep = 16;

// A state's alpha at `time`: `incoming` when it does not fade; `entry` is the alpha it was entered at.
float stateAlpha(const Controller::State& s, double time, float incoming, float entry) {
    if (!s.fades) return incoming;
    // Also keeps the divisions below from dividing by zero.
    if (s.length <= 0.0) return s.fadeTo;
    const double from = s.fadeFromEntry ? entry : s.fadeFrom;
    // A loop starts its fade again each time round, while other states hold the end value. With
    // length 2 and time 5, a loop gives u = 0.5 and a state that does not loop gives 1.
    const double u = s.loop ? std::fmod(time, s.length) / s.length : std::min(time / s.length, 1.0);
    return static_cast<float>(from + (s.fadeTo - from) * u);
}

}  // namespace

void installAnimation(World& world) {
    auto& system = world.install(std::make_unique<AnimatorSystem>(world));
    world.provide<platform::AnimationService>(&system);
}

// ---- controllers and the list ---------------------------------------------------------------

const Controller* AnimatorSystem::controller(std::string_view name, std::string* error) {
    auto it = controllers_.find(name);
    // A failed load is cached with its error text as well, so a bad controller is tried once and
    // later calls report the same error. The cache owns the controller; callers get a plain
    // pointer.
    if (it == controllers_.end()) {
        Cached entry;
        try {
            entry.controller = loadAnimatorController(world_.content(), name);
        } catch (const std::exception& e) {
            entry.error = e.what();
        }
        it = controllers_.emplace(std::string(name), std::move(entry)).first;
    }
    if (!it->second.controller && error) *error = it->second.error;
    return it->second.controller.get();
}

void AnimatorSystem::attach(Animator& a) {
    if (!a.attached_ && (a.flags() & Component::kLive) && !(a.flags() & Component::kDead)) {
        a.attached_ = true;
        // A fresh number for each attachment tells this entry from an older one of the same
        // animator that is still in the list after a detach.
        a.attachment_ = nextAttachment_++;
        const Entry e{&a, a.handle(), a.creationId(), a.attachment_};
        // animate is walking animators_, and an insertion could move the entries under it.
        if (animating_)
            pending_.push_back(e);
        else
            insertSorted(e);
    }
    // Runs even when the animator was already attached. The alpha is read once, before applyAlpha
    // changes it, so each layer's fade without a start value begins from what is on screen now.
    if (a.controller_ && a.controller_->usesFades) {
        const float present = presentAlpha(a);
        for (auto& layer : a.layers_) layer.entryAlpha = present;
        applyAlpha(a);
    }
}

platform::CanvasGroup* AnimatorSystem::group(Animator& a) {
    platform::CanvasGroup* g = a.group_.get();
    if (!g) {
        // A miss is not remembered, so a CanvasGroup added later is still found.
        g = a.gameObject().getComponent<platform::CanvasGroup>();
        if (g) a.group_ = g;
    }
    return g;
}

float AnimatorSystem::presentAlpha(Animator& a) {
    platform::CanvasGroup* g = group(a);
    return g ? g->alpha : 1.0f;
}

bool AnimatorSystem::live(const Entry& e) {
    // The handle comes first: the animator pointer is followed only after the handle still
    // resolves to it. The attachment number then rejects an entry left over from before a detach
    // and a new attach, which would otherwise step the animator twice.
    return platform::HandleTable::resolve(e.handle) == e.animator && e.animator->attached_ &&
           e.animator->attachment_ == e.attachment;
}

void AnimatorSystem::insertSorted(const Entry& e) {
    if (lapsed_) compact();
    auto byId = [](const Entry& x, const Entry& y) { return x.creationId < y.creationId; };
    // Objects made later have higher ids in the usual case, so most insertions are a plain append;
    // the search handles an older object attached late.
    if (animators_.empty() || animators_.back().creationId < e.creationId)
        animators_.push_back(e);
    else
        animators_.insert(std::upper_bound(animators_.begin(), animators_.end(), e, byId), e);
}

void AnimatorSystem::detach(Animator& a) {
    if (!a.attached_) return;
    a.attached_ = false;
    // The entry stays in place and is only marked for removal, so an event may detach an animator
    // while animate is indexing the list.
    lapsed_ = true;
}

void AnimatorSystem::compact() {
    animators_.erase(
        std::remove_if(animators_.begin(), animators_.end(), [](const Entry& e) { return !live(e); }),
        animators_.end());
    lapsed_ = false;
}

size_t AnimatorSystem::animatorCount() const {
    size_t n = 0;
    // Entries that lapsed but are not yet removed are left out, and waiting ones are counted, so
    // the number is right in mid-step too.
    for (const Entry& e : animators_) n += live(e);
    for (const Entry& e : pending_) n += live(e);
    return n;
}

// ---- the step -------------------------------------------------------------------------------

void AnimatorSystem::animate(World& world, float dt) {
    const float unscaled = world.timeState().unscaledDeltaTime;
    if (lapsed_) compact();
    animating_ = true;
    for (size_t i = 0; i < animators_.size(); ++i) {
        const Entry& e = animators_[i];
        if (!live(e)) continue;
        Animator* a = e.animator;
        // The whole mask must be set, not just some bit of it.
        if ((a->flags() & Component::kRunnable) != Component::kRunnable) continue;
        // With game time stopped dt is 0, so only controllers on unscaled time go on.
        const float step = a->controller_->unscaledTime ? unscaled : dt;
        if (step > 0.0f) advance(*a, step);
    }
    animating_ = false;
    // The flag is cleared first and the entries go in by creation id. They take their first step
    // in the next call; those detached while waiting are dropped.
    for (const Entry& e : pending_)
        if (live(e)) insertSorted(e);
    pending_.clear();
}

float AnimatorSystem::clearStep(platform::Transform& body, const platform::Vector3& dir, float length) {
    // Rays at knee and chest height: a collider of another object ahead (not a trigger) stops
    // the body kClearance short of it. The body's own colliders hold the rays' starts and so are
    // not hit; its children's are skipped.
    static constexpr float kHeights[] = {0.5f, 1.4f};
    float allowed = length;
    for (const float h : kHeights) {
        const platform::Vector3 from = body.position() + platform::Vector3::up() * h;
        // The ray reaches kClearance past the step, because a collider just beyond the step's end
        // must still shorten it.
        platform::Physics::raycastAll(from, dir, rayHits_, length + kClearance);
        for (const platform::RaycastHit& hit : rayHits_) {
            const platform::Transform* t = hit.transform();
            if (t == nullptr || t == &body || t->isChildOf(body)) continue;
            // A hit nearer than kClearance gives 0, never a step backwards. The break takes the
            // first hit that counts, which relies on hits coming nearest first; the lower result
            // of the two rays wins.
            allowed = std::min(allowed, std::max(0.0f, hit.distance - kClearance));
            break;
        }
    }
    return allowed;
}

bool AnimatorSystem::unchanged(const Animator& a, uint32_t generation) const {
    // Asked after each message. False means the animator is gone, no longer runnable or has a new
    // generation, so the caller must not go on with the states and layers it was holding.
    return platform::HandleTable::resolve(a.handle()) == &a && a.generation_ == generation &&
           (a.flags() & Component::kRunnable) == Component::kRunnable;
}

void AnimatorSystem::advance(Animator& a, double dt) {
    const Controller& c = *a.controller_;
    const uint32_t generation = a.generation_;
    double distance = 0.0;
    // Layers add their root motion into one distance, so the body moves once per step. When an
    // event changes the animator, the rest is dropped, including the motion and alpha gathered so
    // far.
    for (size_t l = 0; l < c.layers.size(); ++l)
        if (!advanceLayer(a, l, dt, distance, generation)) return;
    if (distance != 0.0 && a.applyRootMotion) {
        if (c.modelData) {
            // A body playing its model's clips goes over the ground: along its forward axis
            // levelled, whether it leans or looks up or down.
            platform::Vector3 f = a.transform().forward();
            f.y = 0.0f;
            f = f.normalized();
            // Looking straight up or down leaves no level direction, so the body stays put.
            if (f != platform::Vector3::zero()) {
                // clearStep takes a length that is not negative, so moving backwards flips the
                // direction here and the sign is put back in translate.
                const float step =
                    clearStep(a.transform(), distance < 0.0 ? -f : f, static_cast<float>(std::abs(distance)));
                a.transform().translate(f * (distance < 0.0 ? -step : step), platform::Space::World);
            }
        } else {
            a.transform().translate(platform::Vector3::forward() * static_cast<float>(distance),
                                    platform::Space::Self);
        }
    }
    if (c.usesFades) applyAlpha(a);
}

bool AnimatorSystem::advanceLayer(Animator& a, size_t layer, double dt, double& distance,
                                  uint32_t generation) {
    const Controller::Layer& def = a.controller_->layers[layer];
    Animator::LayerState& s = a.layers_[layer];
    const double weight = s.weight;
    double remaining = dt;
    int fired = 0;
    for (;;) {
        if (s.next >= 0) {
            // Crossfading: both states play; the old one stays current until the fade is complete.
            const Controller::State& from = def.states[static_cast<size_t>(s.state)];
            const Controller::State& to = def.states[static_cast<size_t>(s.next)];
            // Stops at the end of the fade; what is left of the step is played by the target state
            // on the next pass.
            const double step = std::min(remaining, std::max(0.0, s.fadeDuration - s.fadeElapsed));
            if (from.rootMotion != 0.0f || to.rootMotion != 0.0f) {
                // The speed changes evenly over the fade, so its value at the middle of the step
                // gives the exact distance. For a fade of 0.2 from speed 0 to 4, a first step of
                // 0.1 has mid = 0.25, speed 1 and distance 0.1 at full weight.
                const double mid = (s.fadeElapsed + step * 0.5) / s.fadeDuration;
                distance += (from.rootMotion + (to.rootMotion - from.rootMotion) * mid) * weight * step;
            }
            // The old times and fresh flags are kept as the event window, and the layer is moved
            // on before any message goes out, so game code meets a finished state.
            const double t0 = s.time, n0 = s.nextTime;
            const bool fresh = s.fresh, nextFresh = s.nextFresh;
            s.time += step;
            s.nextTime += step;
            s.fresh = s.nextFresh = false;
            s.fadeElapsed += step;
            remaining -= step;
            if (!fireEvents(a, from, t0, s.time, fresh, generation)) return false;
            if (!fireEvents(a, to, n0, s.nextTime, nextFresh, generation)) return false;
            if (s.fadeElapsed < s.fadeDuration - kEpsilon) return true;
            s.state = s.next;
            // The target has been playing since the fade began, so it keeps its time and does not
            // send its early events again.
            s.time = s.nextTime;
            s.entryAlpha = s.nextEntryAlpha;
            s.next = -1;
            continue;
        }

        const Controller::State& cur = def.states[static_cast<size_t>(s.state)];
        int best = -1;
        double bestAt = std::numeric_limits<double>::infinity();
        if (fired < kMaxTransitionsPerStep) {
            for (int ti : cur.candidates) {
                const Controller::Transition& t = def.transitions[static_cast<size_t>(ti)];
                // Only the masked bits count: mask 011 with value 001 wants the first set and the
                // second clear, whatever the others are.
                if ((a.parameters_ & t.mask) != t.value) continue;
                // A transition from any state does not restart the state it leads to.
                if (t.from < 0 && t.to == s.state) continue;
                double at = 0.0;
                // Exit time is in state lengths, and s.time is not wrapped for loops. With length
                // 2, exit time 0.75 and time 1, it is due in 0.5; once passed it is due at once,
                // in later loops too.
                if (t.exitTime >= 0.0) at = std::max(0.0, t.exitTime * cur.length - s.time);
                // Strictly less, so of transitions due at the same moment the earlier candidate
                // wins.
                if (at < bestAt) {
                    best = ti;
                    bestAt = at;
                }
            }
        }
        if (best >= 0 && bestAt <= remaining + kEpsilon) {
            const Controller::Transition& t = def.transitions[static_cast<size_t>(best)];
            const double step = std::min(bestAt, remaining);
            const double t0 = s.time;
            const bool fresh = s.fresh;
            s.time += step;
            // Makes up the shortfall that kEpsilon lets through, so events placed exactly at the
            // exit time fall inside the window.
            if (t.exitTime >= 0.0) s.time = std::max(s.time, t.exitTime * cur.length);
            s.fresh = false;
            distance += cur.rootMotion * weight * step;
            remaining -= step;
            // Without a crossfade the state stops here: a loop that would begin at this very
            // moment does not play, so its events do not fire (they would fire twice when the
            // state restarts itself).
            const bool stops = t.duration <= 0.0;
            if (!fireEvents(a, cur, t0, s.time, fresh, generation, stops ? LoopStart::Skip : LoopStart::Fire))
                return false;
            // An event may have changed the parameters: look again.
            if ((a.parameters_ & t.mask) != t.value) {
                // The state goes on after all: the loop starting now does play.
                if (stops && !fireEvents(a, cur, t0, s.time, fresh, generation, LoopStart::Only))
                    return false;
                continue;
            }
            ++fired;
            if (a.controller_->usesFades) {
                // The alpha the target starts from when its fade has no `from`.
                const float value = stateAlpha(cur, s.time, presentAlpha(a), s.entryAlpha);
                (t.duration > 0.0 ? s.nextEntryAlpha : s.entryAlpha) = value;
            }
            // During a crossfade the old state stays current and the target runs beside it. The
            // fresh flag lets the target's events at time 0 fire.
            if (t.duration > 0.0) {
                s.next = t.to;
                s.nextTime = 0.0;
                s.nextFresh = true;
                s.fadeElapsed = 0.0;
                s.fadeDuration = t.duration;
            } else {
                s.state = t.to;
                s.time = 0.0;
                s.fresh = true;
            }
            continue;
        }

        const double t0 = s.time;
        const bool fresh = s.fresh;
        s.time += remaining;
        s.fresh = false;
        distance += cur.rootMotion * weight * remaining;
        return fireEvents(a, cur, t0, s.time, fresh, generation);
    }
}

bool AnimatorSystem::fireEvents(Animator& a, const Controller::State& st, double t0, double t1, bool fresh,
                                uint32_t generation, LoopStart atEnd) {
    if (st.events.empty()) return true;
    // The window leaves out its start and includes its end, so an event on the border of two steps
    // fires once: at 0.5 it fires in 0.4 to 0.5, not in 0.5 to 0.6. A fresh state includes its
    // start as well.
    auto due = [&](double at) { return (at > t0 || (fresh && at >= t0)) && at <= t1; };
    if (!st.loop) {
        if (atEnd == LoopStart::Only) return true;
        for (const Controller::Event& e : st.events) {
            // Relies on the events being sorted by time.
            if (e.time > t1) break;
            if (!due(e.time)) continue;
            a.gameObject().sendMessage(e.op, e.arg);
            if (!unchanged(a, generation)) return false;
        }
        return true;
    }
    // Occurrences of an event at e are e + k x length for k = 0, 1, ...; walk the loops the
    // interval touches (from the one before, for events at the very end of a loop).
    const double length = st.length;
    // With length 2 and a window of 3.9 to 4.1, k runs from 0 to 2; an event at 0.05 occurs at
    // 0.05, 2.05 and 4.05, and only the last is due.
    const auto first = static_cast<int64_t>(std::max(0.0, std::floor(t0 / length) - 1.0));
    const auto last = static_cast<int64_t>(std::floor(t1 / length));
    for (int64_t k = first; k <= last; ++k) {
        const double base = static_cast<double>(k) * length;
        for (const Controller::Event& e : st.events) {
            const double at = base + e.time;
            if (at > t1) break;
            if (!due(at)) continue;
            // An occurrence that opens a loop starting exactly at t1 (not the state's first).
            const bool opensLoopAtEnd = k > 0 && base >= t1;
            // With length 2 and t1 = 4, an event at time 0 opens loop 2 and is skipped, while one
            // at time 2 ends loop 1 at the same moment and still fires.
            if (atEnd == LoopStart::Skip && opensLoopAtEnd) continue;
            if (atEnd == LoopStart::Only && !opensLoopAtEnd) continue;
            a.gameObject().sendMessage(e.op, e.arg);
            if (!unchanged(a, generation)) return false;
        }
    }
    return true;
}

void AnimatorSystem::applyAlpha(Animator& a) {
    platform::CanvasGroup* g = group(a);
    if (!g) return;
    const Controller& c = *a.controller_;
    float alpha = g->alpha;
    for (size_t l = 0; l < c.layers.size(); ++l) {
        const Animator::LayerState& s = a.layers_[l];
        const Controller::Layer& def = c.layers[l];
        const Controller::State& cur = def.states[static_cast<size_t>(s.state)];
        float value;
        if (s.next >= 0) {
            const Controller::State& to = def.states[static_cast<size_t>(s.next)];
            // A layer with no fade in play leaves the alpha of the layers before it alone. If just
            // one side fades, the other side stands for that incoming alpha.
            if (!cur.fades && !to.fades) continue;
            const float u = static_cast<float>(std::min(1.0, s.fadeElapsed / s.fadeDuration));
            const float va = stateAlpha(cur, s.time, alpha, s.entryAlpha);
            const float vb = stateAlpha(to, s.nextTime, alpha, s.nextEntryAlpha);
            value = va + (vb - va) * u;
        } else {
            if (!cur.fades) continue;
            value = stateAlpha(cur, s.time, alpha, s.entryAlpha);
        }
        // Layers blend in order, each over the result so far: 0.2 with a value of 1 at weight 0.5
        // gives 0.6.
        alpha += (value - alpha) * s.weight;
    }
    g->alpha = alpha;
}

}  // namespace engine
