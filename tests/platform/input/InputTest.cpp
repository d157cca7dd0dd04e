// Scripted input as game code reads it: keys going down, held and up, touches, the pointer, the
// cursor, and the key names scenarios use.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Scripts keys, touches and the pointer into a TestWorld and checks what the static Input calls
// report frame by frame. A test queues events through w.input(), runs frames, and then reads: the
// events show once a frame has run. Going down and going up are visible for one frame each, while
// held keys, held fingers and the cursor settings carry over. The three key states are bundled
// into one comparable value, so a key's history can be checked as a list.
struct KeyView {
    bool down, held, up;
    // The defaulted comparison goes member by member; EXPECT_EQ needs it for single views and for
    // vectors of them.
    bool operator==(const KeyView&) const = default;
};
KeyView view(KeyCode k) {
    // The order must match the members, as the expected values are written as {down, held, up}.
    return {Input::getKeyDown(k), Input::getKey(k), Input::getKeyUp(k)};
}

// A key seen by a behaviour during its update, so the test sees what game code sees.
struct InKeyWatcher : Behaviour {
    // Gains one entry per update, so the index is the number of frames since the press.
    std::vector<KeyView> frames;
    void update() override { frames.push_back(view(KeyCode::G)); }
};

TEST(Keys, APressGoesDownForOneFrameAndUpInTheNext) {
    TestWorld w;
    // create() takes no world, so the TestWorld has to exist before this line.
    auto& watch = GameObject::create("W").addComponent<InKeyWatcher>();
    w.input().pressKey(KeyCode::G);
    w.frames(3);
    // A press reads as down and held in its first frame. In the next it is up and no longer held,
    // and after that nothing remains.
    EXPECT_EQ(watch.frames,
              (std::vector<KeyView>{{true, true, false}, {false, false, true}, {false, false, false}}));
    EXPECT_TRUE(Input::getKeyDown(KeyCode::G) == false && !Input::anyKeyDown());
}

TEST(Keys, AHeldKeyStaysHeldUntilReleased) {
    TestWorld w;
    w.input().holdKey(KeyCode::LeftShift);
    w.frames(1);
    EXPECT_EQ(view(KeyCode::LeftShift), (KeyView{true, true, false}));
    // Down must be gone while held stays: a long hold still counts as one press.
    w.frames(5);
    EXPECT_EQ(view(KeyCode::LeftShift), (KeyView{false, true, false}));
    // A press of a held key does not make it go down again.
    w.input().pressKey(KeyCode::LeftShift);
    w.frames(1);
    EXPECT_EQ(view(KeyCode::LeftShift), (KeyView{false, true, false}));
    w.input().releaseKey(KeyCode::LeftShift);
    w.frames(1);
    EXPECT_EQ(view(KeyCode::LeftShift), (KeyView{false, false, true}));
    w.frames(1);
    EXPECT_EQ(view(KeyCode::LeftShift), (KeyView{false, false, false}));
    // Releasing a key that is not held does nothing.
    w.input().releaseKey(KeyCode::R);
    w.frames(1);
    EXPECT_EQ(view(KeyCode::R), (KeyView{false, false, false}));
}

TEST(Keys, SeveralKeysInOneFrame) {
    TestWorld w;
    for (KeyCode k : {KeyCode::G, KeyCode::F10, KeyCode::R, KeyCode::T, KeyCode::G}) w.input().pressKey(k);
    w.frames(1);
    for (KeyCode k : {KeyCode::G, KeyCode::F10, KeyCode::R, KeyCode::T}) EXPECT_TRUE(Input::getKeyDown(k));
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_EQ(w->input().keysDown.size(), 4u);  // G once
    EXPECT_TRUE(Input::anyKeyDown());
}

TEST(Keys, EveryKeyHasANameThatLeadsBackToIt) {
    // Starts at 1 to leave out the value 0, and Count lies one past the last key. A key added
    // without a name fails here.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto k = static_cast<KeyCode>(i);
        const std::string_view name = keyName(k);
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(name.empty());
        // The way back also catches two keys sharing a name, since a name can lead to just one of
        // them.
        EXPECT_EQ(keyFromName(name), k);
    }
    for (const char* n :
         {"Escape", "G", "F10", "R", "T", "Space", "Return", "UpArrow", "Alpha7", "LeftShift"})
        EXPECT_TRUE(keyFromName(n).has_value()) << n;
    EXPECT_FALSE(keyFromName("Nope").has_value());
    // Names are matched by case: "G" is a key and "g" is not.
    EXPECT_FALSE(keyFromName("g").has_value());
}

TEST(Touches, ATapBeginsThenEndsAndPressesThePointer) {
    TestWorld w;
    w.input().tap({100, 200}, 3);
    w.frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);
    EXPECT_EQ(Input::getTouch(0).position, (Vector2{100, 200}));
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::getMouseButtonDown());
    EXPECT_TRUE(Input::getMouseButton());
    EXPECT_FALSE(Input::getMouseButtonUp());
    // The finger acts as the main button alone; button 1 stays untouched.
    EXPECT_FALSE(Input::getMouseButtonDown(1));
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 200}));
    w.frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::getMouseButtonDown());
    // In the frame where the touch ends it is still listed, but the button already reads as
    // released.
    EXPECT_FALSE(Input::getMouseButton());
    EXPECT_TRUE(Input::getMouseButtonUp());
    w.frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getMouseButtonUp());
    // An index beyond the touch count throws instead of returning an empty touch.
    EXPECT_THROW(Input::getTouch(0), std::out_of_range);
}

TEST(Touches, TwoFingersAndAMove) {
    TestWorld w;
    w.input().tap({10, 10}, 0);
    Touch moving;
    moving.fingerId = 1;
    moving.position = {50, 60};
    moving.deltaPosition = {5, -2};
    moving.phase = TouchPhase::Moved;
    // Unlike tap(), this adds a touch with a phase of its own choosing, and no Ended frame follows
    // it.
    w.input().addTouch(moving);
    w.frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::getTouch(1).fingerId, 1);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(1).deltaPosition, (Vector2{5, -2}));
    w.frames(1);
    ASSERT_EQ(Input::touchCount(), 1);  // only the tap ends; a moved touch lasts its frame
    EXPECT_EQ(Input::getTouch(0).fingerId, 0);
}

TEST(Touches, APressedFingerStaysDownUntilLifted) {
    TestWorld w;
    w.input().pressTouch({30, 40}, 2);
    std::vector<TouchPhase> phases;
    for (int i = 0; i < 3; ++i) {
        w.frames(1);
        // ASSERT rather than EXPECT, because getTouch(0) throws when there is no touch.
        ASSERT_EQ(Input::touchCount(), 1) << i;
        EXPECT_EQ(Input::getTouch(0).fingerId, 2);
        EXPECT_EQ(Input::getTouch(0).position, (Vector2{30, 40}));
        phases.push_back(Input::getTouch(0).phase);
    }
    // Began shows once; a finger that rests without moving then reports Stationary until it is
    // lifted.
    EXPECT_EQ(phases,
              (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Stationary}));
    EXPECT_EQ(w.input().heldFingerAt({30, 40}), 2);
    EXPECT_EQ(w.input().freeFinger(), 1);
    w.input().liftTouch(2);
    w.frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // -1 means that no held finger is there. The finger stops counting as held in its Ended frame,
    // although the touch is still listed.
    EXPECT_EQ(w.input().heldFingerAt({30, 40}), -1);
    w.frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(Cursor, VisibilityAndLockAreKeptAcrossFramesAndStartFreshInANewWorld) {
    {
        TestWorld w;
        EXPECT_TRUE(Input::cursorVisible());
        EXPECT_EQ(Input::cursorLockState(), CursorLockMode::None);
        Input::setCursorVisible(false);
        Input::setCursorLockState(CursorLockMode::Locked);
        // Pressing Escape must not free the cursor by itself: the lock lasts until it is set
        // again.
        w.input().pressKey(KeyCode::Escape);
        w.frames(10);
        EXPECT_FALSE(Input::cursorVisible());
        EXPECT_EQ(Input::cursorLockState(), CursorLockMode::Locked);
    }
    TestWorld next;
    EXPECT_TRUE(Input::cursorVisible());
    EXPECT_EQ(Input::cursorLockState(), CursorLockMode::None);
}

}  // namespace
