/*
 * Decides whether a click may reach a button, and runs onClick if so. One private check, refusal,
 * tests the conditions in a fixed order and stops at the first that fails; isInteractable uses its
 * bare result and clickRefusal turns the same result into text, so both follow the same rules.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

void Button::reflect(Reflect<Button>& r) {
    r.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onRelease", &Button::onRelease);
}

// Leaves *group untouched unless a group is at fault; group may be null when the caller wants only
// the reason.
Button::Refusal Button::refusal(const CanvasGroup** group) const {
    const GameObject& o = gameObject();
    if (!o.activeInHierarchy()) return Refusal::Inactive;
    if (!enabled()) return Refusal::Disabled;
    if (!interactable) return Refusal::NotInteractable;
    if (const CanvasGroup* g = CanvasGroup::refusingInteraction(o)) {
        if (group) *group = g;
        return Refusal::GroupNotInteractable;
    }
    if (const CanvasGroup* g = CanvasGroup::refusingRaycasts(o)) {
        if (group) *group = g;
        return Refusal::GroupLetsThrough;
    }
    return Refusal::None;
}

std::optional<std::string> Button::clickRefusal() const {
    const CanvasGroup* g = nullptr;
    switch (refusal(&g)) {
        case Refusal::None:
            return std::nullopt;
        case Refusal::Inactive:
            return "its object is inactive";
        case Refusal::Disabled:
            return "the Button is disabled";
        case Refusal::NotInteractable:
            return "the Button is not interactable";
        case Refusal::GroupNotInteractable:
            // g is not null here: refusal sets it for both group reasons, the only cases that read
            // it.
            return "the CanvasGroup on " + g->gameObject().path() + " is not interactable";
        case Refusal::GroupLetsThrough:
            return "the CanvasGroup on " + g->gameObject().path() +
                   " does not block raycasts (clicks pass through)";
    }
    return std::nullopt;
}

bool Button::click() {
    if (!isInteractable()) return false;
    onClick.invoke();
    return true;
}

}  // namespace platform
