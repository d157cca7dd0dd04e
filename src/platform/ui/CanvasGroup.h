#pragma once
// CanvasGroup: alpha and input switches for a UI element and everything under it. The effective
// values combine the groups of the element's object and its ancestors: alphas multiply, and
// interactable / blocksRaycasts hold only when every enclosing group says so. A group with
// ignoreParentGroups stops the walk at itself. A switched-off group counts as absent.
// A group does not block raycasts: pointer input passes through the elements under it to what
// lies below. Operations for content: show() (alpha 1, interactable, blocks raycasts) and hide()
// (alpha 0, neither).
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace platform {

class GameObject;

class CanvasGroup : public Behaviour {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void reflect(Reflect<CanvasGroup>& r);

    // The combined values for `object` (the groups on it and on its ancestors).
    static float combinedAlpha(const GameObject& object);
    static bool combinedInteractable(const GameObject& object);
    static bool combinedBlocksRaycasts(const GameObject& object);
    // The group that makes the combined value false (the nearest one with the flag off), or null.
    static const CanvasGroup* refusingInteraction(const GameObject& object);
    static const CanvasGroup* refusingRaycasts(const GameObject& object);

    void show();
    void hide();
};

}  // namespace platform
