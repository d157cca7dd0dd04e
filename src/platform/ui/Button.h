#pragma once
// Button: runs onClick when it is clicked. onClick holds the calls bound in content
// ({target, op, arg}) and the listeners game code adds at run time; a click runs the bound calls
// in order, then the listeners in the order they were added (see Event).
//
// A click reaches the button only while its object is active in the hierarchy, the button is
// enabled and interactable, and every enclosing CanvasGroup (up to one that ignores its parents)
// is interactable and blocks raycasts. Pointer input finds the topmost element under the point
// (see UiService::raycast); the click goes to the nearest enabled Button on that element's object
// or above it. A button that cannot take the click swallows it: nothing below is clicked.
// onRelease runs when the touch (or pointer press) that clicked the button ends, wherever it
// ends and whatever the button's state is by then, so a press-and-hold control always hears its
// release.
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Registry.h"

namespace platform {

class CanvasGroup;

class Button final : public Behaviour {
  public:
    bool interactable = true;
    Event onClick;
    Event onRelease;

    // Why a click cannot reach this button now (inactive, disabled, not interactable, a group
    // that is not interactable or lets clicks through), or nullopt when it can. Where it sits on
    // screen is not looked at here (see the UI runtime's hit test).
    std::optional<std::string> clickRefusal() const;
    // The same question without the reason (no text is made).
    bool isInteractable() const { return refusal() == Refusal::None; }
    // Runs onClick when the button can take a click; returns whether it ran.
    bool click();

    static void reflect(Reflect<Button>& r);

  private:
    enum class Refusal { None, Inactive, Disabled, NotInteractable, GroupNotInteractable, GroupLetsThrough };
    // The first reason a click is refused, and the group at fault for the group reasons.
    Refusal refusal(const CanvasGroup** group = nullptr) const;
};

}  // namespace platform
