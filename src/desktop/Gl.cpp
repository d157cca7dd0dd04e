/*
 * Builds the matrices and shader programs that drawing needs. Matrices are column-major and act on
 * column vectors, so in proj * view the view comes first. Both camera overloads end in the one
 * taking a far limit, while orthoAlong() makes the matching matrix for a direction without a
 * camera. Both kinds of view use trs() with an inverted rotation and then write the translation
 * column themselves.
 */
#include "desktop/Gl.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace desktop {

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

// The columns are the rotated axes, each stretched by its own scale, followed by the translation.
// A point is therefore scaled first, then rotated, then moved.
Mat4 trs(const platform::Vector3& t, const platform::Quaternion& q, const platform::Vector3& s) {
    const platform::Vector3 x = q * platform::Vector3{1, 0, 0};
    const platform::Vector3 y = q * platform::Vector3{0, 1, 0};
    const platform::Vector3 z = q * platform::Vector3{0, 0, 1};
    Mat4 r;
    r.m[0] = x.x * s.x, r.m[1] = x.y * s.x, r.m[2] = x.z * s.x, r.m[3] = 0;
    r.m[4] = y.x * s.y, r.m[5] = y.y * s.y, r.m[6] = y.z * s.y, r.m[7] = 0;
    r.m[8] = z.x * s.z, r.m[9] = z.y * s.z, r.m[10] = z.z * s.z, r.m[11] = 0;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z, r.m[15] = 1;
    return r;
}

Mat4 viewProjection(const platform::Camera& camera) {
    return viewProjection(camera, camera.farClipPlane);
}

Mat4 orthoAlong(const platform::Vector3& direction, const platform::Vector3& centre, float halfSize,
                float depth, int texels) {
    const platform::Vector3 d = direction.normalized();
    // An up vector nearly parallel to the direction would leave the roll undefined, so a steep
    // view takes z as up instead.
    const platform::Vector3 up =
        std::abs(d.y) > 0.99f ? platform::Vector3{0, 0, 1} : platform::Vector3{0, 1, 0};
    const platform::Quaternion inv = platform::Quaternion::inverse(platform::Quaternion::lookRotation(d, up));
    platform::Vector3 c = inv * centre;
    // Snapping happens in the view's own axes, where texels line up. With halfSize 50 and 1000
    // texels a texel is 0.1, so x 3.27 becomes 3.2. Depth is not snapped, as it does not shift the
    // map sideways, and texels of 0 turns snapping off.
    if (texels > 0) {
        const float texel = 2.0f * halfSize / static_cast<float>(texels);
        c.x = std::floor(c.x / texel) * texel;
        c.y = std::floor(c.y / texel) * texel;
    }
    Mat4 view = trs({0, 0, 0}, inv, {1, 1, 1});
    view.m[12] = -c.x, view.m[13] = -c.y, view.m[14] = -c.z;
    Mat4 proj;
    proj.at(0, 0) = 1.0f / halfSize;
    proj.at(1, 1) = 1.0f / halfSize;
    proj.at(2, 2) = 1.0f / depth;
    return proj * view;
}

Mat4 viewProjection(const platform::Camera& camera, float farLimit) {
    const platform::Transform& t = camera.transform();
    const platform::Quaternion inv = platform::Quaternion::inverse(t.rotation());
    // View: world to the camera's own axes (x right, y up, z forward).
    const platform::Vector3 p = t.position();
    Mat4 view = trs({0, 0, 0}, inv, {1, 1, 1});
    const platform::Vector3 moved = inv * (platform::Vector3{0, 0, 0} - p);
    view.m[12] = moved.x, view.m[13] = moved.y, view.m[14] = moved.z;
    const float n = camera.nearClipPlane;
    // The far plane stays at least 0.01 beyond the near one, however small farLimit is, so the
    // divisions by f - n below keep a positive divisor.
    const float f = std::max(n + 0.01f, std::min(camera.farClipPlane, farLimit));
    // Half the view's height: in world units when orthographic, otherwise at distance 1. A 60
    // degree field of view gives 0.577, and so a vertical factor of 1.732.
    const float hh = camera.orthographic
                         ? camera.orthographicSize
                         : std::tan(camera.fieldOfView * 0.5f * 3.14159265358979323846f / 180.0f);
    const float hw = hh * camera.aspect();
    Mat4 proj;
    proj.at(0, 0) = 1.0f / hw;
    proj.at(1, 1) = 1.0f / hh;
    if (camera.orthographic) {
        proj.at(2, 2) = 2.0f / (f - n);
        proj.at(2, 3) = -(f + n) / (f - n);
    } else {
        // Clip w is the distance along the view axis; depth runs -1 at the near plane to 1 at the far.
        proj.at(2, 2) = (f + n) / (f - n);
        proj.at(2, 3) = -2.0f * f * n / (f - n);
        proj.at(3, 2) = 1.0f;
        proj.at(3, 3) = 0.0f;
    }
    return proj * view;
}

namespace {
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}
}  // namespace

GLuint buildProgram(const char* vertex, const char* fragment) {
    const GLuint v = compile(GL_VERTEX_SHADER, vertex);
    const GLuint f = compile(GL_FRAGMENT_SHADER, fragment);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // OpenGL keeps a shader marked for deletion while it is attached, so the two are freed
    // together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
    return p;
}

}  // namespace desktop
