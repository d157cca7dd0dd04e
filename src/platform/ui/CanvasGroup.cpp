/*
 * Folds the groups on an object and its ancestors into one alpha and two input flags. walkGroups()
 * goes upward and each query supplies a visitor: the alpha query multiplies to the end of the
 * walk, the flag queries stop at the first refusal, and a combined flag is just the absence of a
 * refusing group.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/ui/UiRole.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace platform {

void CanvasGroup::reflect(Reflect<CanvasGroup>& r) {
    r.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .op("show", &CanvasGroup::show)
        .op("hide", &CanvasGroup::hide);
}

void CanvasGroup::show() {
    // ignoreParentGroups is left alone, so a group above can still dim or block a shown one.
    alpha = 1.0f;
    interactable = true;
    blocksRaycasts = true;
}

void CanvasGroup::hide() {
    alpha = 0.0f;
    interactable = false;
    blocksRaycasts = false;
}

namespace {
// Calls `visit` for every enabled group from `object` up, until one ignores its parents; `visit`
// returns false to stop early.
template <class F>
void walkGroups(const GameObject& object, F visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (Component* c : t->gameObject().components()) {
            if (!(ui_role::of(*c) & ui_role::kGroup)) continue;
            // The cast relies on the role bit tested above being carried by CanvasGroup types
            // only.
            auto* g = static_cast<CanvasGroup*>(c);
            if (!g->enabled()) continue;
            if (!visit(*g)) return;
            // Tested after the visit, so the group that cuts off its parents still counts itself.
            if (g->ignoreParentGroups) return;
        }
    }
}
}  // namespace

float CanvasGroup::combinedAlpha(const GameObject& object) {
    float a = 1.0f;
    walkGroups(object, [&](const CanvasGroup& g) {
        // Alphas of 0.5 and 1.5 combine to 0.5, not 0.75: a group can dim but never brighten.
        a *= std::clamp(g.alpha, 0.0f, 1.0f);
        return true;
    });
    return a;
}

bool CanvasGroup::combinedInteractable(const GameObject& object) {
    return refusingInteraction(object) == nullptr;
}

bool CanvasGroup::combinedBlocksRaycasts(const GameObject& object) {
    return refusingRaycasts(object) == nullptr;
}

const CanvasGroup* CanvasGroup::refusingInteraction(const GameObject& object) {
    const CanvasGroup* found = nullptr;
    walkGroups(object, [&](const CanvasGroup& g) {
        if (!g.interactable) found = &g;
        return found == nullptr;
    });
    return found;
}

const CanvasGroup* CanvasGroup::refusingRaycasts(const GameObject& object) {
    const CanvasGroup* found = nullptr;
    walkGroups(object, [&](const CanvasGroup& g) {
        if (!g.blocksRaycasts) found = &g;
        return found == nullptr;
    });
    return found;
}

}  // namespace platform
