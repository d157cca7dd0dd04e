#pragma once
// Frustum: the six planes of a view-projection matrix (clip depth -1..1), and whether a sphere
// can be seen through it. Drawing skips every piece whose bounding sphere lies wholly outside.
#include <cmath>

#include "desktop/Gl.h"
#include "platform/math/Vector3.h"

namespace desktop {

class Frustum {
  public:
    explicit Frustum(const Mat4& viewProjection) {
        // Each plane is a sum or difference of the matrix's last row and one other row; a point p
        // is inside when a*x + b*y + c*z + d >= 0 for all six.
        const Mat4& m = viewProjection;
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                const float sign = s == 0 ? 1.0f : -1.0f;
                float* p = planes_[i * 2 + s];
                for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + sign * m.at(i, c);
                const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                if (len > 0)
                    for (int c = 0; c < 4; ++c) p[c] /= len;
            }
    }
    // False only when the sphere lies wholly outside one plane.
    bool sees(const platform::Vector3& centre, float radius) const {
        for (const auto& p : planes_)
            if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
        return true;
    }

  private:
    float planes_[6][4] = {};
};

}  // namespace desktop
