/*
 * Finds where a ray along z through a screen point meets an element's plane, then converts the hit
 * into the element's local space; the containment test builds on that conversion.
 */
#include "platform/ui/RectUtility.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

bool RectUtility::screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                     const Camera*, Vector2& local) {
    const Transform& t = rect.gameObject().transform();
    const Vector3 origin{screenPoint.x, screenPoint.y, 0.0f};
    const Vector3 normal = t.rotation() * Vector3::forward();
    const float facing = normal.z;  // dot(normal, +z)
    // The division below would blow up for a plane seen edge-on.
    if (std::fabs(facing) < 1e-6f) return false;
    // Solves dot(origin + along * z - position, normal) = 0 for along; the z axis contributes
    // normal.z alone, hence the divisor.
    const float along = Vector3::dot(t.position() - origin, normal) / facing;
    const Vector3 hit{origin.x, origin.y, origin.z + along};
    const Vector3 p = t.inverseTransformPoint(hit);
    local = {p.x, p.y};
    return true;
}

bool RectUtility::rectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                               const Camera* camera) {
    Vector2 local;
    // The order matters: local is only filled in when the conversion succeeds.
    return screenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect.rect().contains(local);
}

}  // namespace platform
