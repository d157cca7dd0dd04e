/*
 * Collects key, touch and pointer requests and turns them into one frame of input state at each
 * poll(). Queued presses and taps show in the next poll, which then empties their queues. held_
 * and heldTouches_ persist across polls until a release or lift, while pressed_ and endingTouches_
 * carry key-ups and touch ends into the following frame.
 */
#include "engine/ScriptedInput.h"

#include <utility>

namespace engine {

void ScriptedInput::tap(platform::Vector2 position, int fingerId) {
    platform::Touch t;
    t.fingerId = fingerId;
    t.position = position;
    t.phase = platform::TouchPhase::Began;
    nextTouches_.push_back(t);
    pointer_ = position;
    pointerDownNext_ = true;
}

void ScriptedInput::pressTouch(platform::Vector2 position, int fingerId) {
    // Pressing a finger that is already held replaces its entry, so heldTouches_ keeps at most one
    // per id and liftTouch() can stop at the first match.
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
            endingTouches_.push_back(*it);
            heldTouches_.erase(it);
            return;
        }
}

void ScriptedInput::poll(platform::InputState& state) {
    auto has = [](const std::vector<platform::KeyCode>& v, platform::KeyCode k) {
        return std::find(v.begin(), v.end(), k) != v.end();
    };
    auto addOnce = [&](std::vector<platform::KeyCode>& v, platform::KeyCode k) {
        if (!has(v, k)) v.push_back(k);
    };
    state.keysDown.clear();
    state.keysUp.clear();
    state.keysHeld.clear();
    // Keys pressed last frame go up unless something holds them.
    for (auto k : pressed_)
        if (!has(held_, k) && !has(nextKeys_, k) && !has(nextHolds_, k)) addOnce(state.keysUp, k);
    // Releases run before new holds: a held key with both queued is reported up and down in one
    // frame and stays held. Releasing a key not in held_ does nothing.
    for (auto k : nextReleases_)
        if (has(held_, k)) {
            held_.erase(std::find(held_.begin(), held_.end(), k));
            addOnce(state.keysUp, k);
        }
    nextReleases_.clear();
    for (auto k : nextKeys_)
        if (!has(held_, k)) addOnce(state.keysDown, k);
    for (auto k : nextHolds_) {
        if (!has(held_, k)) addOnce(state.keysDown, k);
        addOnce(held_, k);
    }
    nextHolds_.clear();
    for (auto k : held_) addOnce(state.keysHeld, k);
    for (auto k : nextKeys_) addOnce(state.keysHeld, k);
    pressed_.swap(nextKeys_);  // the lists keep their room from frame to frame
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
        // Without this check a finger just pressed would appear twice in the frame, as Began and
        // as Stationary.
        const bool begins = std::any_of(nextTouches_.begin(), nextTouches_.end(),
                                        [&](const platform::Touch& n) { return n.fingerId == t.fingerId; });
        if (!begins) state.touches.push_back(t);
    }
    for (const auto& t : nextTouches_) {
        state.touches.push_back(t);
        const bool held = std::any_of(heldTouches_.begin(), heldTouches_.end(),
                                      [&](const platform::Touch& h) { return h.fingerId == t.fingerId; });
        // A tap ends in the next poll, a held finger waits for liftTouch(), and a touch added in
        // another phase gets no end from here.
        if (t.phase == platform::TouchPhase::Began && !held) endingTouches_.push_back(t);
    }
    nextTouches_.clear();
    state.pointer = pointer_;
    state.pointerDown = pointerDownNext_;
    state.pointerHeld = pointerDownNext_;
    // After one tap the first poll gives down and held, the second up. With a tap before each of
    // two polls, up comes only in the third.
    state.pointerUp = pointerWasHeld_ && !pointerDownNext_;
    pointerWasHeld_ = pointerDownNext_;
    pointerDownNext_ = false;
}

}  // namespace engine
