#pragma once

#include "platform/math/Vector3.h"

namespace platform {

// A half-line from origin along a unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : origin(origin), direction(direction.normalized()) {}

    Vector3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
