#pragma once
// LapDriver: a scripted driver for the tests that drive a race from the keys. From the car's
// position, heading and speed it picks the keys a player would hold to follow a racing line (a
// loop of points) at speed: steer towards a point ahead on the line, brake before a corner when
// too fast for it, gas otherwise. It decides only the keys; how the car answers them is the
// game's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/Vector3.h"

namespace testing_support {

struct DriverKeys {
    bool gas = false, brake = false, left = false, right = false;
    bool operator==(const DriverKeys&) const = default;
};

class LapDriver {
  public:
    std::vector<platform::Vector3> line;  // the racing line, driven as a loop
    size_t next = 1;                      // the point being driven to
    float cornerSpeed = 25.0f;            // m/s through a 45 degree bend
    float braking = 8.0f;                 // m/s^2 the driver counts on when braking

    DriverKeys keys(platform::Vector3 position, platform::Vector3 forward, float speed) {
        using platform::Vector3;
        const size_t n = line.size();
        DriverKeys k;
        if (n < 2) return k;
        const Vector3 pos = flat(position);
        // Past the point driven to (level with it along its segment or near it): on to the next.
        for (size_t guard = 0; guard < n; ++guard) {
            const Vector3 a = flat(line[(next + n - 1) % n]), b = flat(line[next]);
            const Vector3 seg = b - a;
            const float along = Vector3::dot(pos - a, seg) / std::max(1e-3f, seg.sqrMagnitude());
            if (along < 1.0f && (b - pos).magnitude() > 4.0f) break;
            next = (next + 1) % n;
        }
        // Steering: towards the point of the line a little ahead (further at speed).
        const Vector3 aim = ahead(pos, 8.0f + 0.45f * speed);
        const float error = Vector3::signedAngle(flat(forward), aim - pos, Vector3::up());
        // Steering held until the car points at it again, so the keys do not flutter.
        k.right = error > (steered_.right ? 0.5f : 4.0f);
        k.left = error < -(steered_.left ? 0.5f : 4.0f);
        // Speed: what the next two bends allow from here, braking at `braking`.
        float allowed = 1e9f, dist = (flat(line[next]) - pos).magnitude();
        for (size_t i = 0; i < 2; ++i) {
            const size_t at = (next + i) % n;
            const Vector3 in = flat(line[at]) - flat(line[(at + n - 1) % n]);
            const Vector3 out = flat(line[(at + 1) % n]) - flat(line[at]);
            const float bend = Vector3::angle(in, out);
            if (bend > 5.0f) {
                const float corner = cornerSpeed * std::sqrt(45.0f / bend);
                allowed = std::min(allowed, std::sqrt(corner * corner + 2.0f * braking * dist));
            }
            dist += out.magnitude();
        }
        k.gas = speed < allowed - (steered_.gas ? 0.0f : 2.0f);
        k.brake = speed > allowed + (steered_.brake ? 0.0f : 2.0f);
        steered_ = k;
        return k;
    }

  private:
    DriverKeys steered_;  // the keys of the last decision
    static platform::Vector3 flat(platform::Vector3 v) { return {v.x, 0.0f, v.z}; }
    // The point `distance` along the line from the car's place on its current segment.
    platform::Vector3 ahead(platform::Vector3 pos, float distance) const {
        using platform::Vector3;
        const size_t n = line.size();
        const Vector3 a = flat(line[(next + n - 1) % n]), b = flat(line[next]);
        const Vector3 seg = b - a;
        const float along =
            std::clamp(Vector3::dot(pos - a, seg) / std::max(1e-3f, seg.sqrMagnitude()), 0.0f, 1.0f);
        Vector3 from = a + seg * along;
        size_t to = next;
        for (size_t guard = 0; guard < n; ++guard) {
            const Vector3 p = flat(line[to]);
            const float left = (p - from).magnitude();
            if (left >= distance) return from + (p - from) * (distance / std::max(1e-3f, left));
            distance -= left;
            from = p;
            to = (to + 1) % n;
        }
        return from;
    }
};

}  // namespace testing_support
