#pragma once
// Small OpenGL helpers of the desktop front end: shader programs, a column-major 4x4 matrix, and the
// camera's projection exactly as Camera::worldToScreenPoint computes it (left-handed, +z forward).
#include <epoxy/gl.h>

#include <string>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {
class Camera;
}

namespace desktop {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b);
// Translation x rotation x scale.
Mat4 trs(const platform::Vector3& t, const platform::Quaternion& q, const platform::Vector3& s);
// The camera's view and projection for a picture of aspect `aspect` (the screen's).
Mat4 viewProjection(const platform::Camera& camera);
// The same with the far plane brought in to `farLimit` when that is nearer than the camera's.
Mat4 viewProjection(const platform::Camera& camera, float farLimit);
// An orthographic view looking along `direction` (the way a light travels) of a box round `centre`:
// `halfSize` either side across the view, `depth` either side along it. The centre is snapped to
// whole texels of a map `texels` wide, so that shadows drawn through it do not crawl as it moves.
Mat4 orthoAlong(const platform::Vector3& direction, const platform::Vector3& centre, float halfSize,
                float depth, int texels);

// Compiles and links a program from GLSL 330 core sources; throws std::runtime_error with the log.
GLuint buildProgram(const char* vertex, const char* fragment);

}  // namespace desktop
