/*
 * Holds a pair of floats as a plain value and builds the 2D geometry on top of it. Arithmetic
 * works component by component on copies, while the compound operators, normalize and the mutable
 * index change the object in place. Lengths, normalising, distance and stepping all go through
 * sqrMagnitude, and the angle functions combine dot with the 2D cross product. Text output goes
 * through one formatter, so toString and streaming give the same result.
 */
#pragma once

#include <cassert>
#include <cmath>
#include <ostream>
#include <string>

#include "platform/math/Format.h"
#include "platform/math/Mathf.h"

namespace platform {

struct Vector2 {
    float x = 0, y = 0;

    // Vectors shorter than this normalise to zero.
    static constexpr float kNormalizeEpsilon = 1e-5f;

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // The range check is an assert, so with NDEBUG defined an index other than 0 reaches y.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }

    Vector2 normalized() const {
        const float m = magnitude();
        // The test also fails for a NaN length, so such a vector becomes zero.
        if (m > kNormalizeEpsilon) return {x / m, y / m};
        return zero();
    }
    void normalize() { *this = normalized(); }

    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x, y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x, y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s, y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s, y /= s;
        return *this;
    }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
    // Exact comparison: a NaN component makes a vector unequal even to itself. Use approxEqual for
    // computed values.
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

    // A t outside [0, 1] extrapolates along the line: from (0, 0) to (2, 0), t = 1.5 gives (3, 0).
    static constexpr Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 lerp(Vector2 a, Vector2 b, float t) {
        return lerpUnclamped(a, b, mathf::clamp01(t));
    }

    // Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
    static float angle(Vector2 from, Vector2 to) {
        const float cross = from.x * to.y - from.y * to.x;
        // Cross and dot both carry the product of the two lengths, which cancels in atan2, so
        // neither input needs normalising. For (1, 0) and (1, 1) both are 1, giving 45.
        return std::atan2(std::fabs(cross), dot(from, to)) * mathf::kRad2Deg;
    }
    // Signed angle in degrees, (-180, 180]; positive turns counter-clockwise (right towards up).
    static float signedAngle(Vector2 from, Vector2 to) {
        const float cross = from.x * to.y - from.y * to.x;
        // Exactly opposite vectors have a zero cross product and so report +180, not -180.
        return cross < 0.0f ? -angle(from, to) : angle(from, to);
    }

    static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d = target - current;
        const float dist = d.magnitude();
        // The zero test matters when maxDistanceDelta is negative, where it prevents a division by
        // zero below.
        if (dist <= maxDistanceDelta || dist == 0.0f) return target;
        // From (0, 0) to (3, 4) with a limit of 2, dist is 5 and the factor 0.4, giving (1.2,
        // 1.6).
        return current + d * (maxDistanceDelta / dist);
    }

    static Vector2 clampMagnitude(Vector2 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // The square root is taken only when shortening is needed, and sq is then above zero. (3,
        // 4) limited to 2.5 is scaled by 0.5 to (1.5, 2).
        if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
        return v;
    }

    static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Picks each component separately, so the result may equal neither input: (1, 5) and (3, 2)
    // give (1, 2).
    static constexpr Vector2 min(Vector2 a, Vector2 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2 max(Vector2 a, Vector2 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }

    // Component-wise comparison within eps.
    static bool approxEqual(Vector2 a, Vector2 b, float eps = 1e-5f) {
        // The tolerance is absolute, not scaled to the size of the components, and a NaN component
        // makes the result false.
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
    }
};

inline bool approxEqual(Vector2 a, Vector2 b, float eps = 1e-5f) {
    return Vector2::approxEqual(a, b, eps);
}

inline std::string toString(Vector2 v) {
    return detail::formatFloats({v.x, v.y});
}
inline std::ostream& operator<<(std::ostream& os, Vector2 v) {
    return os << toString(v);
}

}  // namespace platform
