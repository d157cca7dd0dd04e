/*
 * Points the player to the current objective in two ways, both driven from lateUpdate: a beacon in
 * the world and an arrow at the screen edge. current picks the objective by icon visibility, so no
 * progress is stored here, and edgeArrow does the screen geometry without touching any scene
 * object.
 */
#include "game/hud/ObjectiveMarker.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace game {

using namespace platform;

void ObjectiveMarker::reflect(Reflect<ObjectiveMarker>& r) {
    r.field("points", &ObjectiveMarker::points)
        .field("beacon", &ObjectiveMarker::beacon)
        .field("arrow", &ObjectiveMarker::arrow)
        .field("margin", &ObjectiveMarker::margin);
}

GameObject* ObjectiveMarker::current() const {
    for (const targetObjects& p : points)
        if (p.transform && p.icon && p.icon->gameObject().activeInHierarchy()) return p.transform.get();
    return nullptr;
}

// Scales the direction from the screen centre until it meets the inner rectangle. On an 800 x 600
// screen with margin 40, a point at (1200, 300) in front gives d = (800, 0), hx = 360 and s =
// 0.45, so `at` is (760, 300) and the angle 0.
bool edgeArrow(Vector3 screen, Vector2 size, float margin, Vector2& at, float& angle) {
    const Vector2 centre{size.x * 0.5f, size.y * 0.5f};
    Vector2 d{screen.x - centre.x, screen.y - centre.y};
    const bool behind = screen.z < 0.0f;
    if (behind) d = {-d.x, -d.y};  // seen through the back of the camera: mirrored
    const bool inside =
        !behind && screen.x >= 0.0f && screen.x <= size.x && screen.y >= 0.0f && screen.y <= size.y;
    if (inside) return false;
    // A point straight behind the camera has no direction; down is chosen, as a zero d would make
    // both scales infinite and the position NaN.
    if (std::abs(d.x) < 1e-4f && std::abs(d.y) < 1e-4f) d = {0.0f, -1.0f};
    // A margin beyond half the screen gives 0, which puts the arrow at the centre instead of
    // flipping it to the opposite side.
    const float hx = std::max(0.0f, centre.x - margin);
    const float hy = std::max(0.0f, centre.y - margin);
    const float sx = std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : INFINITY;
    const float sy = std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : INFINITY;
    // The smaller scale belongs to the edge reached first; the larger would overshoot it.
    const float s = std::min(sx, sy);
    at = {centre.x + d.x * s, centre.y + d.y * s};
    angle = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
    return true;
}

void ObjectiveMarker::lateUpdate() {
    GameObject* point = current();
    if (beacon) {
        if (beacon->activeSelf() != (point != nullptr)) beacon->setActive(point != nullptr);
        if (point) {
            const Vector3 p = point->transform().position();
            const Vector3 b = beacon->transform().position();
            // Only x and z follow the point; the beacon keeps its own height.
            beacon->transform().setPosition({p.x, b.y, p.z});
        }
    }
    if (!arrow) return;
    const Camera* camera = Camera::main();
    RectTransform* rect = RectTransform::of(*arrow);
    Vector2 at;
    float angle = 0.0f;
    // `at` and `angle` are filled only when this whole chain is true, hence the return before they
    // are used.
    const bool show = point && camera && rect &&
                      edgeArrow(camera->worldToScreenPoint(point->transform().position()),
                                {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                                margin, at, angle);
    if (arrow->activeSelf() != show) arrow->setActive(show);
    if (!show) return;
    rect->setPosition({at.x, at.y, 0.0f});
    rect->setEulerAngles({0.0f, 0.0f, angle - 90.0f});  // the picture points up
}

}  // namespace game
