#pragma once
// DesktopInput: the window's input as the game reads it.
//
// - The mouse is the touch screen: the left button going down, dragging and going up are the
//   touch (finger 0) beginning, moving and ending, and the pointer's press, hold and release; so
//   every on-screen button works by click. Positions are screen pixels, origin bottom-left.
// - Holding the right button (or a locked cursor, or while aiming) turns mouse movement into the
//   LookX / LookY axes (times the look sensitivity); the right button is no touch.
// - Keys: each game key (KeyCode) is bound to one or more inputs by name: keyboard keys (SDL names
//   such as "Left Shift", "F10") and the mouse's "Mouse Left", "Mouse Right", "Mouse Middle",
//   "Wheel Up" and "Wheel Down" (the settings file's `keys`). Game keys not listed keep their
//   defaults (defaultKeyNames), unless that input was given to another game key. An input held
//   down holds its game keys; the frame it goes down (and up) the game sees it once, however short
//   the press was; a wheel notch is a press within one frame.
// - While a game key Aim is held, the left button presses the game keys bound to "Mouse Left"
//   (Fire by default) instead of touching the screen; at other times it is the touch.
// - A gamepad (SDL game controller): the left stick is Horizontal / Vertical, the right stick
//   LookX / LookY (sticks have a dead zone of 0.2); buttons are game keys: A Space (jump, brake),
//   B and Back Escape, X F (enter or leave a vehicle), Y E, left shoulder and left trigger Aim and
//   LeftControl, right trigger Fire, right shoulder LeftShift (run, boost), the right stick's
//   press Reload, the left stick's press NextGun, Start Escape, the pad's arrows the arrow keys.
//   Keys, buttons and sticks alike reach the game only while the on-screen control they stand in
//   for could take a tap (see platform/input/KeyControls.h).
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace desktop {

class DesktopInput final : public platform::InputBackend {
  public:
    // Every game key starts on its default inputs.
    DesktopInput() { bind({}); }
    // `bindings`: game key name -> input names (see above).
    // Returns the problems (unknown names), one a line; good bindings are kept.
    std::vector<std::string> bind(const std::map<std::string, std::vector<std::string>>& bindings);
    void setLookSensitivity(float s) { lookSensitivity_ = s; }
    // Window points to screen pixels (high-DPI): pixel = point x scale; `height` in pixels.
    void setScreen(float scaleX, float scaleY, int heightPixels) {
        scaleX_ = scaleX, scaleY_ = scaleY, height_ = heightPixels;
    }
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }

    // Feeds one window event (keys, mouse, gamepad).
    void handle(const SDL_Event& e);
    // Lets go of everything (the window lost focus).
    void releaseAll();
    void poll(platform::InputState& state) override;

    platform::Vector2 pointer() const { return pointer_; }
    // A window point (as mouse events give it) in screen pixels, origin bottom-left.
    platform::Vector2 toScreen(int x, int y) const;
    bool pointerHeld() const { return leftHeld_; }
    // The inputs bound to a game key, by name.
    std::vector<std::string> keysOf(platform::KeyCode key) const;
    // Whether a game key is held now.
    bool held(platform::KeyCode key) const;

    // Codes of the mouse's inputs beside the keyboard's SDL key codes.
    static constexpr SDL_Keycode kMouseLeft = 0x20000001, kMouseRight = 0x20000002, kMouseMiddle = 0x20000003,
                                 kWheelUp = 0x20000004, kWheelDown = 0x20000005;
    // An input's code by name (SDLK_UNKNOWN for none), and its name.
    static SDL_Keycode inputFromName(const std::string& name);
    static std::string inputName(SDL_Keycode code);
    // What the keyboard and the gamepad played since the last call: the game keys that went down
    // and the gamepad's stick axes out of their dead zone (the mouse's look is not counted).
    struct Use {
        std::vector<platform::KeyCode> keys;
        std::vector<platform::InputAxis> axes;
    };
    Use takeUse();

  private:
    void keyDown(platform::KeyCode k);
    void keyUp(platform::KeyCode k);
    // The game keys of an input going down or up.
    void input(SDL_Keycode code, bool down);

    std::map<SDL_Keycode, std::vector<platform::KeyCode>> bindings_;
    std::vector<platform::KeyCode> held_, down_, up_;
    platform::Vector2 pointer_, lastTouch_;
    bool leftHeld_ = false, leftDown_ = false, leftUp_ = false, touchMoved_ = false;
    bool rightHeld_ = false, cursorLocked_ = false;
    bool leftAsKeys_ = false;  // the left button went down while aiming: it presses its game keys
    bool leftTrigger_ = false, rightTrigger_ = false;
    float lookX_ = 0, lookY_ = 0, lookSensitivity_ = 1.0f;
    float scaleX_ = 1, scaleY_ = 1;
    int height_ = 720;
    SDL_GameController* pad_ = nullptr;
    Use use_;
};

// The inputs a game key has by default ("Escape", "Up", "Left Shift", "A", "0", "F10"). The
// combat keys: Aim the right button and Left Ctrl (which also keep LeftControl, the camera's aim),
// Fire the left button, Reload R, Gun1 to Gun4 the keys 1 to 4 (beside Alpha1 to Alpha4),
// NextGun and PreviousGun the wheel down and up; the game's own R and T (freeze and resume time)
// go to F6 and F7, since R reloads.
std::vector<std::string> defaultKeyNames(platform::KeyCode key);

}  // namespace desktop
