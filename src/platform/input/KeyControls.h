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
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"

namespace platform {

class GameObject;

class KeyControls : public Behaviour {
  public:
    struct Binding {
        Ref<GameObject> control;
        std::vector<KeyCode> keys;
        std::vector<InputAxis> axes;
        static void reflect(Reflect<Binding>& r);
        bool operator==(const Binding&) const = default;
    };
    std::vector<Binding> bindings;

    static void reflect(Reflect<KeyControls>& r);
};

// Registers the key and axis names, KeyControls and TouchControl.
void registerInput(Registry& registry);

}  // namespace platform
