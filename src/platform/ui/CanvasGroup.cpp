#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace platform {

void CanvasGroup::reflect(Reflect<CanvasGroup>& r) {
    r.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
// Calls `visit` for every enabled group from `object` up, until one ignores its parents; `visit`
// returns false to stop early.
template <class F>
void walkGroups(const GameObject& object, F visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (Component* c : t->gameObject().components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c);
            if (!g || !g->enabled()) continue;
            if (!visit(*g)) return;
            if (g->ignoreParentGroups) return;
        }
    }
}
}  // namespace

float CanvasGroup::combinedAlpha(const GameObject& object) {
    float a = 1.0f;
    walkGroups(object, [&](const CanvasGroup& g) {
        a *= std::clamp(g.alpha, 0.0f, 1.0f);
        return true;
    });
    return a;
}

bool CanvasGroup::combinedInteractable(const GameObject& object) {
    bool yes = true;
    walkGroups(object, [&](const CanvasGroup& g) { return yes = g.interactable; });
    return yes;
}

bool CanvasGroup::combinedBlocksRaycasts(const GameObject& object) {
    bool yes = true;
    walkGroups(object, [&](const CanvasGroup& g) { return yes = g.blocksRaycasts; });
    return yes;
}

}  // namespace platform
