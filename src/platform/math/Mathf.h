#pragma once

// Scalar helpers used across the runtime and the game: clamping, interpolation, angle arithmetic
// (degrees) and damped smoothing. Everything is 32-bit float and free of platform-dependent tricks,
// so the same inputs give the same outputs on every build.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace platform::mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// The smallest positive float: "anything above zero" tests use it.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

constexpr float clamp(float v, float min, float max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

constexpr int clamp(int v, int min, int max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

// Mixed argument types such as clamp(speed, 0, 1) resolve to the float version instead of being
// ambiguous between the int and float overloads.
template <class V, class Lo, class Hi>
requires(std::is_arithmetic_v<V>&& std::is_arithmetic_v<Lo>&& std::is_arithmetic_v<Hi> &&
         (std::is_floating_point_v<V> || std::is_floating_point_v<Lo> ||
          std::is_floating_point_v<Hi>)) constexpr float clamp(V v, Lo min, Hi max) {
    return clamp(static_cast<float>(v), static_cast<float>(min), static_cast<float>(max));
}

constexpr float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

constexpr float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

constexpr float lerp(float a, float b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

// Where v lies between a and b, as a clamped fraction; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

// t wrapped into [0, length).
inline float repeat(float t, float length) {
    float r = std::fmod(t, length);
    if (r < 0.0f) r += length;
    // A tiny negative remainder plus length can round up to length itself.
    if (r >= length) r = 0.0f;
    return r;
}

// t bounced back and forth between 0 and length.
inline float pingPong(float t, float length) {
    float r = repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

// Angle a (degrees) wrapped into [0, 360).
inline float wrapAngle360(float a) {
    return repeat(a, 360.0f);
}

// Angle a (degrees) wrapped into (-180, 180]. Both corrections below are exact in float.
inline float wrapAngle180(float a) {
    float r = std::fmod(a, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    if (r <= -180.0f) r += 360.0f;
    return r;
}

// Shortest signed difference from current to target, in (-180, 180].
inline float deltaAngle(float current, float target) {
    return wrapAngle180(target - current);
}

// Interpolates along the shortest arc; the result is continuous with a (not wrapped).
inline float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

inline float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Like moveTowards along the shortest arc. Returns target itself once it is within maxDelta;
// otherwise a value continuous with current (it may leave [0, 360)).
inline float moveTowardsAngle(float current, float target, float maxDelta) {
    float delta = deltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return moveTowards(current, current + delta, maxDelta);
}

// Critically damped spring towards target: reaches it in about smoothTime seconds, never passes
// it, and moves at most maxSpeed units per second. velocity carries state between calls.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Rational approximation of exp(-x), accurate for the step sizes of a frame.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    const float limitedTarget = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = limitedTarget + (change + temp) * decay;
    // Never overshoot: land on the goal and stop.
    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

// smoothDamp along the shortest arc; the result is continuous with current.
inline float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, maxSpeed,
                      deltaTime);
}

// Equal up to float rounding: relative tolerance of 1e-6, with a tiny absolute floor.
inline bool approximately(float a, float b) {
    const float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, kEpsilon * 8.0f);
}

constexpr float sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

namespace detail {
// Float to int, saturating at the int range; NaN gives 0.
inline int toIntSaturated(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}
}  // namespace detail

// Rounds to the nearest integer value; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline float round(float f) {
    const float lower = std::floor(f);
    const float diff = f - lower;
    if (diff > 0.5f) return lower + 1.0f;
    if (diff < 0.5f) return lower;
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

inline int roundToInt(float f) {
    return detail::toIntSaturated(round(f));
}
inline int floorToInt(float f) {
    return detail::toIntSaturated(std::floor(f));
}
inline int ceilToInt(float f) {
    return detail::toIntSaturated(std::ceil(f));
}

namespace detail {
// Sine and cosine of an angle in degrees. Multiples of 90 come out exact (cos 90 is 0, not 4e-8),
// which keeps axis-aligned rotations exactly axis-aligned.
inline void sinCosDegrees(float degrees, float& s, float& c) {
    double r = std::fmod(static_cast<double>(degrees), 360.0);  // exact
    const double quarter = std::nearbyint(r / 90.0);
    r -= quarter * 90.0;  // now in [-45, 45]
    const double rad = r * (3.14159265358979323846 / 180.0);
    const double sr = std::sin(rad);
    const double cr = std::cos(rad);
    double sd = sr, cd = cr;
    switch (((static_cast<int>(quarter) % 4) + 4) % 4) {
        case 0:
            sd = sr, cd = cr;
            break;
        case 1:
            sd = cr, cd = -sr;
            break;
        case 2:
            sd = -sr, cd = -cr;
            break;
        default:
            sd = -cr, cd = sr;
            break;
    }
    s = static_cast<float>(sd) + 0.0f;
    c = static_cast<float>(cd) + 0.0f;
}
}  // namespace detail

}  // namespace platform::mathf
