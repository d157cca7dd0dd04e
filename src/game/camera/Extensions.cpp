/*
 * Camera helpers without state of their own: they copy or blend camera states, find the corners of
 * a near-plane rectangle, limit angles and interpolate points. Blend factors are clamped to 0..1
 * first, so neither blend overshoots its target.
 */
#include "game/camera/Extensions.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/math/Mathf.h"

namespace game {

using namespace platform;

void ClipPlanePoints::reflect(Reflect<ClipPlanePoints>& r) {
    r.field("UpperLeft", &ClipPlanePoints::UpperLeft)
        .field("UpperRight", &ClipPlanePoints::UpperRight)
        .field("LowerLeft", &ClipPlanePoints::LowerLeft)
        .field("LowerRight", &ClipPlanePoints::LowerRight);
}

void Extensions::CopyState(TPCameraState& to, const TPCameraState& from) {
    to = from;
}

// Blends linearly and in place, so `to` is both start and result: repeated calls with 0.5 take a
// value from 0 towards 10 through 5, then 7.5.
void Extensions::Slerp(TPCameraState& to, const TPCameraState& from, float time) {
    const float t = mathf::clamp01(time);
    auto blend = [t](float& a, float b) { a = a + (b - a) * t; };
    // The name, like the mode and zoom flag below, cannot be blended and switches at once, even
    // when t is 0.
    to.Name = from.Name;
    blend(to.forward, from.forward);
    blend(to.right, from.right);
    blend(to.defaultDistance, from.defaultDistance);
    blend(to.maxDistance, from.maxDistance);
    blend(to.minDistance, from.minDistance);
    blend(to.height, from.height);
    blend(to.smoothFollow, from.smoothFollow);
    blend(to.yMinLimit, from.yMinLimit);
    blend(to.yMaxLimit, from.yMaxLimit);
    blend(to.xMinLimit, from.xMinLimit);
    blend(to.xMaxLimit, from.xMaxLimit);
    blend(to.cullingHeight, from.cullingHeight);
    blend(to.cullingMinDist, from.cullingMinDist);
    blend(to.fixedAngle.x, from.fixedAngle.x);
    blend(to.fixedAngle.y, from.fixedAngle.y);
    to.cameraMode = from.cameraMode;
    to.useZoom = from.useZoom;
}

ClipPlanePoints Extensions::NearClipPlanePoints(const Camera& camera, const Vector3& pos) {
    const float n = camera.nearClipPlane;
    // Half the height, enlarged 2.5 times: a 60 degree view with near plane 0.1 gives about 0.144.
    const float h = std::tan(camera.fieldOfView * 0.5f * mathf::kDeg2Rad) * n * 2.5f;
    const float w = h * camera.aspect();
    const Transform& t = camera.transform();
    const Quaternion q = t.rotation();
    const Vector3 R = q * Vector3::right(), U = q * Vector3::up(), F = q * Vector3::forward();
    ClipPlanePoints p;
    p.UpperLeft = pos - R * w + U * h + F * n;
    p.UpperRight = pos + R * w + U * h + F * n;
    p.LowerLeft = pos - R * w - U * h + F * n;
    p.LowerRight = pos + R * w - U * h + F * n;
    return p;
}

float Extensions::ClampAngle(float angle, float min, float max) {
    // NaN and infinities would otherwise slip through or spoil the fmod below.
    if (!std::isfinite(angle)) return min;
    // Whole turns off, as adding 360 while below -360 (or subtracting it while above 360) would
    // do, without a loop: a value below -360 ends in [-360, 0), one above 360 in (0, 360]
    // (fmod is exact).
    if (angle < -360.0f) {
        // -725 becomes -5, while -720 leaves zero and is set to -360.
        angle = std::fmod(angle, 360.0f);
        if (angle == 0.0f) angle = -360.0f;
    } else if (angle > 360.0f) {
        angle = std::fmod(angle, 360.0f);
        if (angle == 0.0f) angle = 360.0f;
    }
    // Angles within one turn are not wrapped: 350 with limits -40 and 80 gives 80, not -10.
    if (angle < min) return min;
    if (angle > max) return max;
    return angle;
}

Vector3 Extensions::SlerpPoint(const Vector3& a, const Vector3& b, float t) {
    t = mathf::clamp01(t);
    const float ma = a.magnitude(), mb = b.magnitude();
    // Near-zero or opposite vectors define no unique arc, so these take the straight line.
    if (ma <= Vector3::kNormalizeEpsilon || mb <= Vector3::kNormalizeEpsilon ||
        Vector3::dot(a, b) <= -(1.0f - 1e-6f) * ma * mb)
        return Vector3::lerpUnclamped(a, b, t);
    return Vector3::slerpUnclamped(a, b, t);
}

}  // namespace game
