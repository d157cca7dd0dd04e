#pragma once
// DesktopInput: the window's input as the game reads it.
//
// - The mouse is the touch screen: the left button going down, dragging and going up are the
//   touch (finger 0) beginning, moving and ending, and the pointer's press, hold and release; so
//   every on-screen button works by click. Positions are screen pixels, origin bottom-left.
// - Holding the right button (or a locked cursor) turns mouse movement into the LookX / LookY
//   axes (times the look sensitivity); the right button is no touch.
// - Keys: each game key (KeyCode) is bound to one or more keyboard keys by name (the settings
//   file's `keys`); game keys not listed keep their own key, unless that keyboard key was given
//   to another game key. A key held down is held for the game; the
//   frame it goes down (and up) the game sees it once, however short the press was.
// - A gamepad (SDL game controller): the left stick is Horizontal / Vertical, the right stick
//   LookX / LookY (sticks have a dead zone of 0.2); buttons are game keys: A Space (jump, brake),
//   B and Back Escape, X F (enter or leave a vehicle), Y E, left shoulder LeftControl (aim),
//   right shoulder LeftShift (run, boost), Start Escape, the pad's arrows the arrow keys.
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
    // Every game key starts on its own keyboard key.
    DesktopInput() { bind({}); }
    // `bindings`: game key name -> keyboard key names (SDL names such as "Left Shift", "F10").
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
    // The keyboard keys bound to a game key (for the help text).
    std::vector<SDL_Keycode> keysOf(platform::KeyCode key) const;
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

    std::map<SDL_Keycode, std::vector<platform::KeyCode>> bindings_;
    std::vector<platform::KeyCode> held_, down_, up_;
    platform::Vector2 pointer_, lastTouch_;
    bool leftHeld_ = false, leftDown_ = false, leftUp_ = false, touchMoved_ = false;
    bool rightHeld_ = false, cursorLocked_ = false;
    float lookX_ = 0, lookY_ = 0, lookSensitivity_ = 1.0f;
    float scaleX_ = 1, scaleY_ = 1;
    int height_ = 720;
    SDL_GameController* pad_ = nullptr;
    Use use_;
};

// The keyboard key a game key has by default ("Escape", "Up", "Left Shift", "A", "0", "F10").
std::string defaultKeyName(platform::KeyCode key);

}  // namespace desktop
