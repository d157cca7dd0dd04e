#pragma once
// TouchOverlay: how the window presents the on-screen touch controls (the UI elements marked with
// TouchControl, and everything below them: pedals, gun buttons, pads).
//
// In auto mode they show while the mouse or a touch screen is used on them and hide once the
// keyboard or a gamepad plays: a key or stick axis that some KeyControls binding of the scene
// lists. A left click on the place of a hidden control, or any press from a touch screen, shows
// them again; always and never fix the state. Hidden is the window's business only: the elements
// are not drawn, and a press on them is kept from the game (so it presses nothing there), while
// their objects, groups and layout, and what KeyControls lets through, stay exactly as the game
// set them. While they are hidden a key-hint strip names the keys of the controls that could take
// a tap now, as the settings bind them.
#include <string>
#include <vector>

#include "desktop/Settings.h"
#include "platform/input/Input.h"
#include "platform/math/Vector2.h"

namespace engine {
class World;
}
namespace platform {
class GameObject;
class Graphic;
class TouchControl;
}  // namespace platform

namespace desktop {

class DesktopInput;

class TouchOverlay {
  public:
    explicit TouchOverlay(TouchControlsMode mode) : mode_(mode), shown_(mode != TouchControlsMode::Never) {}

    TouchControlsMode mode() const { return mode_; }
    bool shown() const { return shown_; }

    // What the keyboard and the gamepad played (game keys down, stick axes moved): in auto mode a
    // key or axis that stands in for an on-screen control hides the controls.
    void played(engine::World& world, const std::vector<platform::KeyCode>& keys,
                const std::vector<platform::InputAxis>& axes);
    // A left press at a screen point (pixels, origin bottom-left); `finger`: it came from a touch
    // screen. Returns true when the press lands on a hidden touch control as drawn in the last
    // frame: then it must not reach the game. In auto mode such a press, or any finger, shows
    // the controls again.
    bool takePress(engine::World& world, platform::Vector2 point, bool finger);
    // Whether the point lies on a touch control that is hidden, as drawn in the last frame (a
    // press or a drag there must not reach the game).
    bool onHidden(engine::World& world, platform::Vector2 point) const;
    // Whether `graphic` belongs to a touch control and the controls are hidden (it is not drawn).
    bool hides(const platform::Graphic& graphic) const;
    // The key-hint strip ("" while the controls are shown): "keys name" for each KeyControls
    // binding of a touch control that could take a tap now, its game keys written as the keyboard
    // keys `input` binds to them, in the bindings' order.
    std::string hint(engine::World& world, const DesktopInput& input) const;

    // The TouchControl on `o` or on the nearest object above it, or nullptr.
    static const platform::TouchControl* markOf(const platform::GameObject& o);

  private:
    TouchControlsMode mode_;
    bool shown_;
};

}  // namespace desktop
