#pragma once
// Checks shared by the content validators of components and assets (Reflect<T>::validate):
// each returns what is wrong with one field, or nullopt. NaN and infinities never pass.
#include <cmath>
#include <optional>
#include <string>

#include "platform/core/Registry.h"
#include "platform/math/Vector3.h"

namespace platform::checks {

inline std::string show(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

inline std::optional<Invalid> positive(const char* field, float v) {
    if (std::isfinite(v) && v > 0.0f) return std::nullopt;
    return Invalid{field, std::string("must be above 0, got ") + show(v)};
}

inline std::optional<Invalid> notNegative(const char* field, float v) {
    if (std::isfinite(v) && v >= 0.0f) return std::nullopt;
    return Invalid{field, std::string("must be 0 or more, got ") + show(v)};
}

inline std::optional<Invalid> finite(const char* field, const Vector3& v) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return std::nullopt;
    return Invalid{field, "must be finite"};
}

inline std::optional<Invalid> positive(const char* field, const Vector3& v) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.x > 0 && v.y > 0 && v.z > 0)
        return std::nullopt;
    return Invalid{field, "must be above 0 on every axis, got [" + show(v.x) + ", " + show(v.y) + ", " +
                              show(v.z) + "]"};
}

// The first of several checks that failed, or nullopt.
template <class... C>
std::optional<Invalid> first(const C&... results) {
    std::optional<Invalid> out;
    ((out = out ? out : results), ...);
    return out;
}

}  // namespace platform::checks
