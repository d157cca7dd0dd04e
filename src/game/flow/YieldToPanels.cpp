/*
 * Works on changes only: the group's three values are saved when the first panel opens and written
 * back when the last one closes.
 */
#include "game/flow/YieldToPanels.h"

namespace game {

using namespace platform;

void YieldToPanels::reflect(Reflect<YieldToPanels>& r) {
    r.field("panels", &YieldToPanels::panels);
}

void YieldToPanels::lateUpdate() {
    auto* group = getComponent<CanvasGroup>();
    if (!group) return;
    bool open = false;
    for (const Ref<Menu>& panel : panels) open = open || (panel && panel->isOpen());
    // Without this exit, the next frame would save the hidden values over the real ones, and the
    // group would stay hidden.
    if (open == yielded_) return;
    yielded_ = open;
    if (open) {
        alpha_ = group->alpha;
        interactable_ = group->interactable;
        blocksRaycasts_ = group->blocksRaycasts;
        group->alpha = 0.0f;
        group->interactable = false;
        group->blocksRaycasts = false;
    } else {
        group->alpha = alpha_;
        group->interactable = interactable_;
        group->blocksRaycasts = blocksRaycasts_;
    }
}

}  // namespace game
