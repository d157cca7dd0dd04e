#pragma once

// Rotations as unit quaternions. Angles are in degrees. Axes are left-handed (+X right, +Y up,
// +Z forward): a positive rotation about +Y turns forward towards right, about +X turns forward
// towards down, about +Z turns right towards up.
//
// a * b is the rotation b followed by a. Euler angles apply roll (z) first, then pitch (x), then
// yaw (y): euler(x, y, z) == angleAxis(y, up) * angleAxis(x, right) * angleAxis(z, forward).

#include <cmath>
#include <ostream>
#include <string>

#include "platform/math/Format.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation of `degrees` about axis (normalised here); identity for a zero axis.
    static Quaternion angleAxis(float degrees, Vector3 axis);
    static Quaternion euler(float x, float y, float z);
    static Quaternion euler(Vector3 degrees) { return euler(degrees.x, degrees.y, degrees.z); }

    // The rotation that maps forward to `forward` and up as close to `up` as possible. A zero
    // forward gives identity; when forward is parallel to up, the shortest turn from forward is used.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // The shortest rotation taking direction `from` to direction `to`.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);

    // Spherical interpolation along the shorter arc; t clamped to [0, 1].
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shorter arc; t clamped to [0, 1].
    static Quaternion lerp(Quaternion a, Quaternion b, float t);
    // Turns from towards to by at most maxDegreesDelta; lands exactly on to once within reach.
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

    // Angle in degrees, [0, 180], of the rotation between a and b.
    static float angle(Quaternion a, Quaternion b);
    static Quaternion inverse(Quaternion q) {
        const float n = dot(q, q);
        if (n <= 0.0f) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    static constexpr float dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Same rotation within eps per component; q and -q are the same rotation.
    static bool approxEqual(Quaternion a, Quaternion b, float eps = 1e-5f) {
        const bool same = std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
                          std::fabs(a.z - b.z) <= eps && std::fabs(a.w - b.w) <= eps;
        const bool opposite = std::fabs(a.x + b.x) <= eps && std::fabs(a.y + b.y) <= eps &&
                              std::fabs(a.z + b.z) <= eps && std::fabs(a.w + b.w) <= eps;
        return same || opposite;
    }

    // Euler angles in degrees (pitch x, yaw y, roll z), each in [0, 360). At pitch +-90 yaw and
    // roll turn about the same axis; the roll is then reported as 0.
    Vector3 eulerAngles() const;
    // Angle in [0, 360] and unit axis; a rotation of 0 reports the axis (1, 0, 0).
    void toAngleAxis(float& degrees, Vector3& axis) const;

    // Unit length; identity for a zero quaternion.
    Quaternion normalized() const {
        const float n = std::sqrt(dot(*this, *this));
        if (!(n > 1e-12f)) return identity();
        return {x / n, y / n, z / n, w / n};
    }
    void normalize() { *this = normalized(); }

    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }

    // Rotates v (q is expected to be unit length).
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = Vector3::cross(u, v) * 2.0f;
        return v + t * q.w + Vector3::cross(u, t);
    }

    friend constexpr bool operator==(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
};

inline bool approxEqual(Quaternion a, Quaternion b, float eps = 1e-5f) {
    return Quaternion::approxEqual(a, b, eps);
}

inline std::string toString(Quaternion q) {
    return detail::formatFloats({q.x, q.y, q.z, q.w});
}
inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << toString(q);
}

}  // namespace platform
