#pragma once
// CanvasGroup: alpha and input switches for a UI element and everything under it. The effective
// values combine the groups of the element's object and its ancestors: alphas multiply, and
// interactable / blocksRaycasts hold only when every enclosing group says so. A group with
// ignoreParentGroups stops the walk at itself. A switched-off group counts as absent.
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
};

}  // namespace platform
