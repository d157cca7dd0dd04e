#pragma once
// FrameInput: an input backend for tests that need input the scripted one cannot give (keys held
// over frames, a finger dragged across frames, a stick): each frame takes the next queued state, or an
// empty one when the queue is empty.
#include <deque>
#include <memory>

#include "engine/Content.h"
#include "engine/World.h"
#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace testing_support {

class FrameInput final : public platform::InputBackend {
  public:
    std::deque<platform::InputState> queue;
    void poll(platform::InputState& state) override {
        platform::InputState next;
        if (!queue.empty()) {
            next = std::move(queue.front());
            queue.pop_front();
        }
        state.keysDown = std::move(next.keysDown);
        state.keysUp = std::move(next.keysUp);
        state.keysHeld = std::move(next.keysHeld);
        state.touches = std::move(next.touches);
        state.pointer = next.pointer;
        state.pointerDown = next.pointerDown;
        state.pointerHeld = next.pointerHeld;
        for (int i = 0; i < static_cast<int>(platform::InputAxis::Count); ++i) state.axes[i] = next.axes[i];
    }
};

// A world like TestWorld's, reading its input from a FrameInput.
struct InputWorld {
    FrameInput* input = nullptr;
    std::unique_ptr<engine::World> world;
    InputWorld() {
        platform::Log::clear();
        auto in = std::make_unique<FrameInput>();
        input = in.get();
        engine::WorldOptions o;
        o.content = engine::Content::empty(sourcePath("tests/fixtures"));
        o.seed = 7;
        o.input = std::move(in);
        world = std::make_unique<engine::World>(std::move(o));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kFrame);
    }
};

}  // namespace testing_support
