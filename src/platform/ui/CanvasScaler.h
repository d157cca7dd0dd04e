#pragma once
// CanvasScaler: sets the scale of the root Canvas on its object from the screen size, so a UI laid
// out for one resolution reads the same at any other.
//
// - ConstantPixelSize: the canvas scale is `scaleFactor`; elements keep their pixel size.
// - ScaleWithScreenSize: the layout is made for `referenceResolution`. With MatchWidthOrHeight
//   the scale follows the screen's width (`matchWidthOrHeight` 0), its height (1) or a blend taken
//   in log space (0.5: a screen twice as wide and as high as the reference scales by 2, one twice
//   as wide only by sqrt 2); Expand takes the smaller of the two ratios (the whole reference rect
//   stays on screen), Shrink the larger (the reference rect fills the screen).
//
// The canvas asks its scaler every time it needs its scale (Canvas::effectiveScale), so layout, hit
// tests, screen-to-local and world-to-screen placement always agree with the current screen size.
// A screen the size of the reference resolution gives exactly 1.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector2.h"

namespace platform {

class CanvasScaler final : public Behaviour {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{1280.0f, 720.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;

    // The canvas scale for a screen of `screen` pixels (1 for a zero or negative screen, and for
    // settings that give no usable scale).
    float scaleFor(Vector2 screen) const;

    // The enabled CanvasScaler of `object`, or nullptr.
    static const CanvasScaler* of(const GameObject& object);

    static void reflect(Reflect<CanvasScaler>& r);
};

}  // namespace platform
