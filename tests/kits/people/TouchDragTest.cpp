// The touch-drag reader: one finger that went down inside the area, its movement per frame, and
// its release.
#include <gtest/gtest.h>

#include "kits/input/TouchDrag.h"
#include "platform/core/Registry.h"
#include "support/FrameInput.h"

using namespace platform;
using kits::TouchDrag;
using testing_support::InputWorld;

namespace {

// Reads the drag once per frame, as a camera-drag component does.
struct TdReader : Behaviour {
    TouchDrag drag;
    std::vector<Vector2> deltas;
    std::vector<int> fingers;
    void start() override { drag.initFullScreen(); }
    void update() override {
        deltas.push_back(drag.read());
        fingers.push_back(drag.fingerId);
    }
    static void reflect(Reflect<TdReader>& r) { r.field("drag", &TdReader::drag); }
};

Touch touch(int id, Vector2 at, TouchPhase phase) {
    Touch t;
    t.fingerId = id;
    t.position = at;
    t.phase = phase;
    return t;
}

InputState frame(std::vector<Touch> touches) {
    InputState s;
    s.touches = std::move(touches);
    return s;
}

}  // namespace

TEST(TouchDrag, InitialisedToTheWholeScreenWithNoFinger) {
    InputWorld w;
    TouchDrag d;
    d.fingerId = 3;
    d.initFullScreen();
    EXPECT_EQ(d.area(), (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(d.fingerId, -1);
    EXPECT_FALSE(d.tracking());
}

TEST(TouchDrag, FollowsOneFingerFromItsTouchDownToItsRelease) {
    Registry::instance().component<TdReader>("TdReader");
    InputWorld w;
    auto& reader = platform::GameObject::create("Camera").addComponent<TdReader>();
    w.frames(1);  // start: the whole screen, no finger
    using P = TouchPhase;
    w.input->queue = {
        frame({touch(4, {100, 100}, P::Began)}),
        frame({touch(4, {110, 95}, P::Moved), touch(5, {600, 300}, P::Began)}),  // a second finger is ignored
        frame({touch(4, {110, 95}, P::Stationary), touch(5, {650, 300}, P::Moved)}),
        frame({touch(4, {90, 95}, P::Moved)}),
        frame({touch(4, {90, 95}, P::Ended)}),
        frame({touch(5, {700, 300}, P::Moved)}),  // not taken up: it did not go down now
        frame({}),
    };
    w.frames(7);
    const std::vector<Vector2> deltas(reader.deltas.begin() + 1, reader.deltas.end());
    const std::vector<Vector2> expected = {{0, 0}, {10, -5}, {0, 0}, {-20, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(deltas, expected);
    const std::vector<int> fingers(reader.fingers.begin() + 1, reader.fingers.end());
    EXPECT_EQ(fingers, (std::vector<int>{4, 4, 4, 4, -1, -1, -1}));
    EXPECT_EQ(reader.drag.delta, Vector2::zero());
}

TEST(TouchDrag, TakesUpOnlyFingersThatGoDownInsideItsArea) {
    InputWorld w;
    using P = TouchPhase;
    TouchDrag d;
    d.init(Rect{640, 0, 640, 720});  // the right half
    w.input->queue = {
        frame({touch(1, {100, 100}, P::Began)}),
        frame({touch(1, {700, 100}, P::Moved)}),  // moved into the area: still not tracked
        frame({touch(2, {900, 200}, P::Began)}),
        frame({touch(2, {905, 210}, P::Moved), touch(2, {900, 200}, P::Ended)}),  // the live one wins
        frame({}),  // gone without an end: let go
    };
    std::vector<int> fingers;
    std::vector<Vector2> deltas;
    for (int i = 0; i < 5; ++i) {
        w.frames(1);
        deltas.push_back(d.read());
        fingers.push_back(d.fingerId);
    }
    EXPECT_EQ(fingers, (std::vector<int>{-1, -1, 2, 2, -1}));
    EXPECT_EQ(deltas[3], (Vector2{5, 10}));
}
