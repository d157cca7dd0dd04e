#pragma once

// World axes: left-handed, +X right, +Y up, +Z forward.

#include <cassert>
#include <cmath>
#include <ostream>
#include <string>

#include "platform/math/Format.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"

namespace platform {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    // Vectors shorter than this normalise to zero.
    static constexpr float kNormalizeEpsilon = 1e-5f;

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }

    Vector3 normalized() const {
        const float m = magnitude();
        if (m > kNormalizeEpsilon) return {x / m, y / m, z / m};
        return zero();
    }
    void normalize() { *this = normalized(); }

    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x, y -= o.y, z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s, y *= s, z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s, y /= s, z /= s;
        return *this;
    }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator*(float s, Vector3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vector3 operator/(Vector3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // cross(right, up) == forward.
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

    static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
        return lerpUnclamped(a, b, mathf::clamp01(t));
    }

    // Unsigned angle in degrees, [0, 180]; 0 when either vector is zero. atan2 keeps small angles
    // accurate where acos of a dot product would not.
    static float angle(Vector3 from, Vector3 to) {
        return std::atan2(cross(from, to).magnitude(), dot(from, to)) * mathf::kRad2Deg;
    }
    // Angle in degrees, positive when turning from -> to is a positive rotation about axis
    // (signedAngle(forward, right, up) == 90).
    static float signedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        const float a = angle(from, to);
        return dot(axis, cross(from, to)) < 0.0f ? -a : a;
    }

    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        const Vector3 d = target - current;
        const float dist = d.magnitude();
        if (dist <= maxDistanceDelta || dist == 0.0f) return target;
        return current + d * (maxDistanceDelta / dist);
    }

    static Vector3 clampMagnitude(Vector3 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
        return v;
    }

    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 min(Vector3 a, Vector3 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vector3 max(Vector3 a, Vector3 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }

    // The part of v along onNormal (which need not be unit length); zero for a zero normal.
    static Vector3 project(Vector3 v, Vector3 onNormal) {
        const float sq = onNormal.sqrMagnitude();
        if (sq < 1e-12f) return zero();
        return onNormal * (dot(v, onNormal) / sq);
    }
    static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal) { return v - project(v, planeNormal); }
    // Mirrors inDirection off the plane with the given unit normal.
    static constexpr Vector3 reflect(Vector3 inDirection, Vector3 inNormal) {
        return inDirection - inNormal * (2.0f * dot(inNormal, inDirection));
    }

    // Interpolates direction along the arc and length linearly; t clamped to [0, 1].
    static Vector3 slerp(Vector3 a, Vector3 b, float t) { return slerpUnclamped(a, b, mathf::clamp01(t)); }
    static Vector3 slerpUnclamped(Vector3 a, Vector3 b, float t) {
        const float ma = a.magnitude(), mb = b.magnitude();
        if (ma <= kNormalizeEpsilon || mb <= kNormalizeEpsilon) return lerpUnclamped(a, b, t);
        const Vector3 ua = a / ma, ub = b / mb;
        const float theta = std::atan2(cross(ua, ub).magnitude(), dot(ua, ub));
        return turn(ua, ub, theta * t) * mathf::lerpUnclamped(ma, mb, t);
    }

    // Turns current towards target by at most maxDegreesDelta and changes its length by at most
    // maxMagnitudeDelta; lands exactly on target once both are within reach.
    static Vector3 rotateTowards(Vector3 current, Vector3 target, float maxDegreesDelta,
                                 float maxMagnitudeDelta) {
        const float ma = current.magnitude(), mb = target.magnitude();
        if (ma <= kNormalizeEpsilon || mb <= kNormalizeEpsilon)
            return moveTowards(current, target, maxMagnitudeDelta);
        const Vector3 ua = current / ma, ub = target / mb;
        const float theta = std::atan2(cross(ua, ub).magnitude(), dot(ua, ub));
        const float step = maxDegreesDelta * mathf::kDeg2Rad;
        const float m = mathf::moveTowards(ma, mb, maxMagnitudeDelta);
        if (step >= theta && m == mb) return target;
        return turn(ua, ub, step < theta ? step : theta) * m;
    }

    // Component-wise comparison within eps.
    static bool approxEqual(Vector3 a, Vector3 b, float eps = 1e-5f) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
    }

  private:
    // Unit vector ua turned by radians in the plane towards unit ub. For opposite vectors any
    // perpendicular plane works; we prefer turning about up.
    static Vector3 turn(Vector3 ua, Vector3 ub, float radians) {
        Vector3 n = cross(ua, ub);
        if (n.sqrMagnitude() < 1e-12f) {
            if (dot(ua, ub) > 0.0f) return ua;
            n = cross(ua, right());
            if (n.sqrMagnitude() < 1e-6f) n = cross(ua, up());
        }
        n = n.normalized();
        return ua * std::cos(radians) + cross(n, ua) * std::sin(radians);
    }
};

inline bool approxEqual(Vector3 a, Vector3 b, float eps = 1e-5f) {
    return Vector3::approxEqual(a, b, eps);
}

// Explicit conversions between 2D and 3D (x, y carried over).
constexpr Vector3 toVector3(Vector2 v, float z = 0.0f) {
    return {v.x, v.y, z};
}
constexpr Vector2 toVector2(Vector3 v) {
    return {v.x, v.y};
}

inline std::string toString(Vector3 v) {
    return detail::formatFloats({v.x, v.y, v.z});
}
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << toString(v);
}

}  // namespace platform
