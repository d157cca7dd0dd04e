/*
 * Provides a colour value with named constants, blending, per-channel arithmetic and a text form.
 * Alpha is treated like the other channels throughout, so sums and scalings change opacity as
 * well. Everything works on copies and can run at compile time, apart from the text output.
 */
#pragma once

// Linear RGBA colour, each channel nominally in [0, 1] (values outside are kept, not clamped).

#include <ostream>
#include <string>

#include "platform/math/Format.h"
#include "platform/math/Mathf.h"

namespace platform {

struct Color {
    // The order matters, because the constants and operators fill the channels by position. A
    // default colour is opaque black.
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return gray(); }
    // Fully transparent black.
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // All four channels, t clamped to [0, 1].
    static constexpr Color lerp(Color x, Color y, float t) { return lerpUnclamped(x, y, mathf::clamp01(t)); }
    // With t outside [0, 1] the result runs past the ends: from 0.25 to 0.75 with t = 2 a channel
    // becomes 0.25 + 0.5 * 2 = 1.25.
    static constexpr Color lerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }

    // Adding two opaque colours gives alpha 2.
    friend constexpr Color operator+(Color x, Color y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(Color x, Color y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    // Halving white gives 0.5 in every channel, alpha included.
    friend constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator*(float s, Color x) { return x * s; }
    // A zero divisor is not caught and leaves infinities or NaN in the channels.
    friend constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
    // Channel by channel, as when tinting.
    friend constexpr Color operator*(Color x, Color y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    // Compares exactly, without a tolerance, so colours that differ only by rounding are unequal.
    friend constexpr bool operator==(Color x, Color y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }
};

// Alpha is written last: gray() reads "(0.5, 0.5, 0.5, 1)".
inline std::string toString(Color c) {
    return detail::formatFloats({c.r, c.g, c.b, c.a});
}
inline std::ostream& operator<<(std::ostream& os, Color c) {
    return os << toString(c);
}

}  // namespace platform
