#pragma once
// RectUtility: conversions between screen points and UI rectangles. Canvases are screen
// overlays, so a screen point is a point of the canvas plane: the conversion follows the ray from
// the screen point straight into the screen (along +z) to the element's plane and expresses the
// hit in the element's local space (origin at its pivot, its rotation and scale undone). The
// camera argument exists for camera-space canvases; overlay canvases take nullptr and it is not
// used.
#include "platform/math/Vector2.h"

namespace platform {

class Camera;
class RectTransform;

class RectUtility {
  public:
    // False (and `local` untouched) when the element's plane is edge-on to the screen.
    static bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& local);
    // Whether the screen point falls inside the element's rect (min edges in, max edges out).
    static bool rectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
};

}  // namespace platform
