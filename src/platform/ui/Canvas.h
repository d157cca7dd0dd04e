#pragma once
// Canvas: the root of a UI tree drawn as a screen overlay. Its rect is the screen: pixel units,
// origin at the bottom-left corner, +y up, size = screen size / scale (1280x720 headless). The scale
// is scaleFactor, or what an enabled CanvasScaler on the same object gives for the screen size.
// The canvas drives its own RectTransform (added in the creation step when the object has none):
// pivot at the centre, world position at the screen's centre, no rotation, scale = that scale,
// so the world position of every element below it is its screen position in pixels.
//
// While enabled on an active object the canvas is laid out, hit-tested and drawn by the UI
// runtime; canvases draw in sortingOrder, then creation order, and within a canvas elements draw
// in hierarchy order (depth first), so later elements lie on top. A canvas below another canvas is
// part of that canvas's tree (its own sortingOrder and scaleFactor are not used, it is laid out as
// a plain element); while it is switched off, nothing below it is drawn or takes input.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector2.h"

namespace platform {

class Canvas final : public Behaviour {
  public:
    int32_t sortingOrder = 0;
    float scaleFactor = 1.0f;

    // True when no ancestor carries a Canvas.
    bool isRootCanvas() const;
    // The canvas rect's size: screen pixels / effectiveScale().
    Vector2 size() const;
    // The scale in use: the CanvasScaler's for the current screen when a root canvas has one
    // enabled, else scaleFactor (1 for a zero, negative or non-finite value).
    float effectiveScale() const;

    // The Canvas of `object`, or nullptr.
    static Canvas* of(const GameObject& object);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<Canvas>& r);
};

}  // namespace platform
