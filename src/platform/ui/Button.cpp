/*
 * Decides whether a button can take a click and runs its onClick event. click() and
 * isInteractable() both rely on clickRefusal(), so they agree.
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

// The first failing check supplies the reason, so an inactive object hides any later cause.
std::optional<std::string> Button::clickRefusal() const {
    const GameObject& o = gameObject();
    if (!o.activeInHierarchy()) return "its object is inactive";
    if (!enabled()) return "the Button is disabled";
    if (!interactable) return "the Button is not interactable";
    if (const CanvasGroup* g = CanvasGroup::refusingInteraction(o))
        return "the CanvasGroup on " + g->gameObject().path() + " is not interactable";
    if (const CanvasGroup* g = CanvasGroup::refusingRaycasts(o))
        return "the CanvasGroup on " + g->gameObject().path() +
               " does not block raycasts (clicks pass through)";
    return std::nullopt;
}

// Runs onClick only; onRelease is not invoked here.
bool Button::click() {
    if (clickRefusal()) return false;
    onClick.invoke();
    return true;
}

}  // namespace platform
