#pragma once
// ObjectiveMarker: where the mission wants the player next. The current point is the first entry of
// `points` whose mini-map icon is shown (the mission scripts show and hide those icons as the
// mission moves on). Every late frame step `beacon` (a tall marker in the world) stands on that
// point, and `arrow` (an element on a screen-overlay canvas) sits at the edge of the screen, `margin`
// pixels in, turned toward the point while the point is off the screen (or behind the camera);
// it is hidden while the point is on the screen. The arrow's picture points up. Without a current point both
// are hidden.
#include <vector>

#include "game/hud/MapMath.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace game {

class ObjectiveMarker : public platform::Behaviour {
  public:
    std::vector<targetObjects> points;
    platform::Ref<platform::GameObject> beacon;
    platform::Ref<platform::GameObject> arrow;
    float margin = 40.0f;

    static void reflect(platform::Reflect<ObjectiveMarker>& r);
    void lateUpdate() override;

    // The current point, or nullptr.
    platform::GameObject* current() const;
};

// Where the edge arrow goes for a point seen at `screen` (pixels from the bottom left; z the depth,
// negative behind the camera) on a screen of `size`, `margin` in from the edge: false while the point
// is on the screen; else `at` is on the inner rectangle toward the point and `angle` the arrow's turn
// in degrees (0 pointing right, counter-clockwise).
bool edgeArrow(platform::Vector3 screen, platform::Vector2 size, float margin, platform::Vector2& at,
               float& angle);

}  // namespace game
