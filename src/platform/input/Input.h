#pragma once
// Input as game code reads it: the keys that went down this frame, keys held, keys that went up,
// touches (finger id, position, movement, phase), the pointer (position; the primary button going
// down, held, going up; a tap counts as a pointer press) and the cursor state. The runtime takes one
// snapshot from its input backend at the start of every frame, so every component of a frame sees
// the same input. Only button 0 (the primary button) exists; other buttons read as never pressed.
//
// The cursor's visibility and lock mode are set by game code and kept from frame to frame (a new
// world starts visible and unlocked); the desktop front end applies them to its window.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math/Vector2.h"

namespace platform {

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // Game keys that are no key of a keyboard: the combat controls, which the desktop front end
    // binds to the mouse buttons, the wheel, keys of its choice and a gamepad's triggers.
    Aim,
    Fire,
    Reload,
    Gun1,
    Gun2,
    Gun3,
    Gun4,
    NextGun,
    PreviousGun,
    Count
};

std::string_view keyName(KeyCode key);
std::optional<KeyCode> keyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

// Analogue axes: a gamepad's sticks and the mouse look of the desktop front end (0 headless and
// scripted). Horizontal and Vertical are -1..1 (right and forward positive); LookX and LookY are
// this frame's look movement (right and up positive): 0.1 per pixel the mouse moved, and up to 1
// per frame for a gamepad stick held fully over (the scale of a look key held down).
enum class InputAxis { Horizontal, Vertical, LookX, LookY, Count };

struct InputState {
    std::vector<KeyCode> keysDown;  // went down this frame
    std::vector<KeyCode> keysUp;    // went up this frame
    std::vector<KeyCode> keysHeld;  // down now
    std::vector<Touch> touches;
    Vector2 pointer;
    bool pointerDown = false;  // primary button went down this frame
    bool pointerHeld = false;  // primary button is down now
    bool pointerUp = false;    // primary button went up this frame
    bool cursorVisible = true;
    CursorLockMode cursorLock = CursorLockMode::None;
    float axes[static_cast<int>(InputAxis::Count)] = {};
};

// Supplies the next frame's input (scripted in tests and scenarios, a window later).
class InputBackend {
  public:
    virtual ~InputBackend() = default;
    // Fills `state` with the input of the frame that is starting. Cursor fields are kept by the
    // runtime and need not be touched.
    virtual void poll(InputState& state) = 0;
};

class Input {
  public:
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool getKey(KeyCode key);
    static int touchCount();
    static const Touch& getTouch(int index);  // throws std::out_of_range past touchCount()
    static Vector2 mousePosition();
    static bool getMouseButtonDown(int button = 0);
    static bool getMouseButton(int button = 0);
    static bool getMouseButtonUp(int button = 0);
    // Any key went down this frame.
    static bool anyKeyDown();
    static float getAxis(InputAxis axis);
    static bool cursorVisible();
    static void setCursorVisible(bool visible);
    static CursorLockMode cursorLockState();
    static void setCursorLockState(CursorLockMode mode);
};

}  // namespace platform
