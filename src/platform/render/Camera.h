#pragma once
// Camera: a view of the scene from its object, looking along the object's forward axis (+Z of its
// rotation; left-handed, Y up). It covers the whole screen.
//
// - Perspective (default): `fieldOfView` is the vertical angle in degrees (default 60); the
//   horizontal extent follows aspect() (screen width / height unless setAspect overrides it).
// - Orthographic: `orthographicSize` is half the view's height in world units; a negative size
//   shows the view turned half round (a top-down map camera may keep its zoom below 0).
// - nearClipPlane (0.3) and farClipPlane (1000) bound the view.
//
// Screen points are in pixels with the origin at the bottom left. worldToScreenPoint gives the
// point's pixel position and, in z, its distance along the view axis (negative behind the camera;
// a perspective camera's own position maps to the screen centre at z 0);
// screenPointToRay gives the ray from the near plane through the screen point (perspective: from
// the camera through the point; orthographic: parallel to the view axis). screenToWorldPoint is
// the inverse of worldToScreenPoint. The object's scale is ignored.
//
// Camera::main() is the first switched-on camera (creation order) on an active object tagged
// "MainCamera", or nullptr. The answer is kept until the scene's structure changes
// (Runtime::structureVersion), so asking it often costs nothing.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Color.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

class Camera : public Behaviour {
  public:
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float depth = 0.0f;                                // drawing order of several cameras (lower first)
    Color backgroundColor{0.33f, 0.52f, 0.78f, 1.0f};  // the sky: what shows where nothing is drawn

    static void reflect(Reflect<Camera>& r);

    static Camera* main();

    float aspect() const;
    void setAspect(float aspect);  // overrides the screen's ratio
    void resetAspect();            // back to the screen's ratio
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 worldToScreenPoint(const Vector3& world) const;
    Vector3 screenToWorldPoint(const Vector3& screen) const;  // z: distance along the view axis
    Ray screenPointToRay(const Vector3& screen) const;        // z is ignored
    Ray screenPointToRay(const Vector2& screen) const {
        return screenPointToRay(Vector3{screen.x, screen.y, 0.0f});
    }

  private:
    // Half extents of the view at distance 1 (perspective) or in world units (orthographic).
    float halfHeight() const;
    float aspectOverride_ = 0.0f;  // 0: the screen's
};

}  // namespace platform
