#pragma once
// ScriptedInput: the input backend scenarios, tests and the demo drive. It is the world's default
// backend; the desktop front end installs a device backend instead.
#include <algorithm>
#include <vector>

#include "platform/input/Input.h"

namespace engine {

// Scripted input: keys that go down in the next frame, touches, the pointer. A pressed key is
// down and held in the next frame and goes up in the one after; a held key stays held from the
// next frame until it is released (it goes up in the frame after the release).
class ScriptedInput final : public platform::InputBackend {
  public:
    void pressKey(platform::KeyCode key) { nextKeys_.push_back(key); }
    void holdKey(platform::KeyCode key) { nextHolds_.push_back(key); }
    void releaseKey(platform::KeyCode key) { nextReleases_.push_back(key); }
    // A tap: the touch begins in the next frame and ends in the one after.
    void tap(platform::Vector2 position, int fingerId = 0);
    void addTouch(const platform::Touch& touch) { nextTouches_.push_back(touch); }
    // A finger put down at a point: it begins in the next frame and stays down (stationary) in
    // every frame after until it is lifted; it ends in the frame after the lift.
    void pressTouch(platform::Vector2 position, int fingerId);
    void liftTouch(int fingerId);
    // The finger held at a point, or -1.
    int heldFingerAt(platform::Vector2 position) const {
        for (const auto& t : heldTouches_)
            if (t.position == position) return t.fingerId;
        return -1;
    }
    // The lowest finger id from 1 that is not held.
    int freeFinger() const {
        int id = 1;
        while (std::any_of(heldTouches_.begin(), heldTouches_.end(),
                           [&](const auto& t) { return t.fingerId == id; }))
            ++id;
        return id;
    }
    void setPointer(platform::Vector2 p) { pointer_ = p; }
    void poll(platform::InputState& state) override;

  private:
    std::vector<platform::KeyCode> nextKeys_;
    std::vector<platform::KeyCode> nextHolds_;
    std::vector<platform::KeyCode> nextReleases_;
    std::vector<platform::KeyCode> held_;     // held until released
    std::vector<platform::KeyCode> pressed_;  // pressed last frame: they go up now
    bool pointerWasHeld_ = false;
    std::vector<platform::Touch> nextTouches_;
    std::vector<platform::Touch> endingTouches_;
    std::vector<platform::Touch> heldTouches_;  // pressed and not lifted yet
    platform::Vector2 pointer_;
    bool pointerDownNext_ = false;
};

}  // namespace engine
