#pragma once
// KeyControls: which keys (and analogue axes) stand in for which on-screen controls. A touch
// screen cannot press a control that is hidden, switched off or covered; on the desktop the keys
// and a gamepad drive the same inputs, so they obey the same rule, applied once for the whole
// frame's input by the UI runtime: a key (or axis) listed here reaches the game only while one of
// the controls it is listed for could take a tap (see UiSystem::tapRefusal). While none could, the
// key reads as not held (a held key goes up the frame its last control goes, and comes back as
// held, not pressed, when one returns) and the axis as 0. Keys and axes no binding lists (the back
// key Escape, the screenshot and debug keys) are never held back; neither is anything in a scene
// without an active KeyControls.
//
// A control is any UI element: a button, a press-and-hold pedal, or a panel that stands for a set
// of controls as a whole (the on-foot controls, where no single button exists for a key).
// Keep the component on an object that stays active while the scene runs (the root canvas).
//
// A binding can also make its keys tap the control, as a finger would, through the UI runtime:
// with `tap: Press` a key going down for the game clicks the control's button (and holds it
// until the key goes up, when the button's release handlers run, as when a finger lifts); with
// `tap: Release` a key going up taps it. Of the bindings of a key with the same `tap`, the first
// whose control could take a tap is the one tapped, so a key stands for whichever of a set of
// controls is shown. A key that goes up while no Release control of it could take a tap (a pause
// came meanwhile) owes that tap: it is made once one could, unless the key is held again by then
// or the component that listed it is gone (another scene).
// `button` names another button to click than the control's own: a choice behind a closed dialog,
// whose control is what opens the dialog; that button is clicked when its object is active and it
// is enabled and interactable itself (the closed dialog's groups are not asked).
//
// A cycle steps through keys: one of its `next` (`previous`) keys going down presses the key after
// (before) the current one, round the list, skipping keys that would tap nothing now. The current
// key is the one whose `current` object (same index) is active in the hierarchy.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"

namespace platform {

class GameObject;

enum class KeyTap { None, Press, Release };

class KeyControls : public Behaviour {
  public:
    struct Binding {
        Ref<GameObject> control;
        std::vector<KeyCode> keys;
        std::vector<InputAxis> axes;
        KeyTap tap = KeyTap::None;
        Ref<GameObject> button;
        static void reflect(Reflect<Binding>& r);
        bool operator==(const Binding&) const = default;
    };
    struct Cycle {
        std::vector<KeyCode> next;
        std::vector<KeyCode> previous;
        std::vector<KeyCode> keys;
        std::vector<Ref<GameObject>> current;
        static void reflect(Reflect<Cycle>& r);
        bool operator==(const Cycle&) const = default;
    };
    std::vector<Binding> bindings;
    std::vector<Cycle> cycles;

    static void reflect(Reflect<KeyControls>& r);
};

// Registers the key and axis names, KeyControls and TouchControl.
void registerInput(Registry& registry);

}  // namespace platform
