#pragma once
// Extensions: the small vector and state operations of the follow camera (state copy and blend,
// the enlarged near-clip corners, angle clamping) and ClipPlanePoints, the corners they give.
#include "game/camera/TPCameraState.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"

namespace game {

struct ClipPlanePoints {
    platform::Vector3 UpperLeft;
    platform::Vector3 UpperRight;
    platform::Vector3 LowerLeft;
    platform::Vector3 LowerRight;

    static void reflect(platform::Reflect<ClipPlanePoints>& r);
    bool operator==(const ClipPlanePoints&) const = default;
};

class Extensions {
  public:
    // `to` becomes a field-by-field copy of `from`.
    static void CopyState(TPCameraState& to, const TPCameraState& from);
    // A linear blend despite its name: every number of `to` moves the fraction `time` (clamped to
    // 0..1) of the way toward `from`; the name, the zoom switch and the mode are taken at once.
    static void Slerp(TPCameraState& to, const TPCameraState& from, float time);
    // The camera's near-clip rectangle enlarged 2.5 times, moved to `pos`, on the camera's own axes.
    static ClipPlanePoints NearClipPlanePoints(const platform::Camera& camera, const platform::Vector3& pos);
    // The angle wrapped into -360..360 (as adding or subtracting whole turns would), then clamped
    // to min..max. A NaN or infinite angle gives `min`.
    static float ClampAngle(float angle, float min, float max);

    // Spherical interpolation of two points taken as vectors from the origin (direction turned by
    // the fraction t of the angle between them, length interpolated); linear where the turn is not
    // defined (either vector about zero, or the two about opposite).
    static platform::Vector3 SlerpPoint(const platform::Vector3& a, const platform::Vector3& b, float t);
};

}  // namespace game
