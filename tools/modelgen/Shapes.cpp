/*
 * Builds solids as triangles around their own centre and appends them to a primitive, with
 * vertex() rotating and moving each point into place. Boxes and frustums share one path, from
 * eight corners through hexahedron() to six quads, while cylinders and spheres compute their
 * points from angles. Indices start from the number of vertices already present, so solids can be
 * added to the same primitive one after another. Triangles are wound to face outwards, which the
 * cylinder works out for itself because its axis can vary.
 */
#include "Shapes.h"

#include <cmath>

namespace modelgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// The normal is rotated but not moved. Joints and weights are written only for joint >= 0 and have
// to stay in step with the positions, so one primitive shouldn't mix skinned and unskinned solids.
// The index is stored in a byte, which limits it to 255.
void vertex(Primitive& p, Place at, Vector3 local, Vector3 normal, float u, float v, int joint) {
    p.positions.push_back(at.centre + at.rotation * local);
    p.normals.push_back((at.rotation * normal).normalized());
    p.uvs.push_back({u, v});
    if (joint >= 0) {
        p.joints.push_back({static_cast<uint8_t>(joint), 0, 0, 0});
        p.weights.push_back({1, 0, 0, 0});
    }
}

// A flat quad a, b, c, d (counter-clockwise seen from outside).
void quad(Primitive& p, Place at, Vector3 a, Vector3 b, Vector3 c, Vector3 d, float uw, float vh, int joint) {
    // The corner order decides the side: with a at the lower left, b to its right and d above, the
    // cross product points at the viewer. Corners aren't shared between quads, which keeps the
    // edges hard.
    const Vector3 n = Vector3::cross(b - a, d - a).normalized();
    const uint32_t base = static_cast<uint32_t>(p.positions.size());
    vertex(p, at, a, n, 0, vh, joint);
    vertex(p, at, b, n, uw, vh, joint);
    vertex(p, at, c, n, uw, 0, joint);
    vertex(p, at, d, n, 0, 0, joint);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.indices.push_back(base + i);
}

void hexahedron(Primitive& p, Place at, const Vector3 c[8], Vector3 size, float uvScale, int joint) {
    // c: bottom (y-) 0..3 then top 4..7, each x-z-, x+z-, x+z+, x-z+.
    auto uv = [&](float a, float b, float& u, float& v) {
        // With a scale of 0.5, a face 2 wide and 3 high gets u = 1 and v = 1.5; with 0 the picture
        // is stretched over the face once.
        u = uvScale > 0 ? a * uvScale : 1;
        v = uvScale > 0 ? b * uvScale : 1;
    };
    float u, v;
    uv(size.x, size.y, u, v);
    quad(p, at, c[3], c[2], c[6], c[7], u, v, joint);  // +z
    quad(p, at, c[1], c[0], c[4], c[5], u, v, joint);  // -z
    uv(size.z, size.y, u, v);
    quad(p, at, c[2], c[1], c[5], c[6], u, v, joint);  // +x
    quad(p, at, c[0], c[3], c[7], c[4], u, v, joint);  // -x
    uv(size.x, size.z, u, v);
    quad(p, at, c[7], c[6], c[5], c[4], u, v, joint);  // +y
    quad(p, at, c[0], c[1], c[2], c[3], u, v, joint);  // -y
}

}  // namespace

void addBox(Primitive& p, Place at, Vector3 s, int joint, float uvScale) {
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    const Vector3 c[8] = {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z},
                          {-x, y, -z},  {x, y, -z},  {x, y, z},  {-x, y, z}};
    hexahedron(p, at, c, s, uvScale, joint);
}

// Only the top corners are scaled and shifted, the shift being along z in the same units as the
// size. A width of 0.12 with tx = 0.3 gives a top 0.036 wide.
void addFrustum(Primitive& p, Place at, Vector3 s, float tx, float tz, float shiftZ, int joint) {
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    const Vector3 c[8] = {{-x, -y, -z},
                          {x, -y, -z},
                          {x, -y, z},
                          {-x, -y, z},
                          {-x * tx, y, -z * tz + shiftZ},
                          {x * tx, y, -z * tz + shiftZ},
                          {x * tx, y, z * tz + shiftZ},
                          {-x * tx, y, z * tz + shiftZ}};
    hexahedron(p, at, c, s, 0.0f, joint);
}

void addCylinder(Primitive& p, Place at, float r, float len, int axis, int segs, int joint) {
    auto local = [&](float a, float along) {
        const float c = std::cos(a) * r, s = std::sin(a) * r;
        if (axis == 0) return Vector3{along, c, s};
        if (axis == 1) return Vector3{c, along, s};
        return Vector3{c, s, along};
    };
    auto radial = [&](float a) {
        if (axis == 0) return Vector3{0, std::cos(a), std::sin(a)};
        if (axis == 1) return Vector3{std::cos(a), 0, std::sin(a)};
        return Vector3{std::cos(a), std::sin(a), 0};
    };
    Vector3 axisDir = axis == 0 ? Vector3{1, 0, 0} : axis == 1 ? Vector3{0, 1, 0} : Vector3{0, 0, 1};
    const float h = len / 2;
    for (int i = 0; i < segs; ++i) {
        const float a0 = 2 * kPi * i / segs, a1 = 2 * kPi * (i + 1) / segs;
        const uint32_t base = static_cast<uint32_t>(p.positions.size());
        // Side: smooth normals.
        vertex(p, at, local(a0, -h), radial(a0), float(i) / segs, 1, joint);
        vertex(p, at, local(a1, -h), radial(a1), float(i + 1) / segs, 1, joint);
        vertex(p, at, local(a1, h), radial(a1), float(i + 1) / segs, 0, joint);
        vertex(p, at, local(a0, h), radial(a0), float(i) / segs, 0, joint);
        // Which winding faces out depends on the axis' handedness: pick it from the normal.
        const Vector3 e1 = local(a1, -h) - local(a0, -h), e2 = local(a0, h) - local(a0, -h);
        // Going round from a0 to a1 turns the other way about y than about x or z, so for axis 1
        // the product points inwards and kIn is taken. The caps need the same test, as their two
        // ends face opposite ways.
        const bool outward = Vector3::dot(Vector3::cross(e1, e2), radial((a0 + a1) / 2)) > 0;
        static constexpr uint32_t kOut[6] = {0, 1, 2, 0, 2, 3}, kIn[6] = {0, 2, 1, 0, 3, 2};
        for (uint32_t k : outward ? kOut : kIn) p.indices.push_back(base + k);
        // Caps.
        for (int end : {-1, 1}) {
            const uint32_t b = static_cast<uint32_t>(p.positions.size());
            const Vector3 n = axisDir * float(end);
            vertex(p, at, axisDir * (h * end), n, 0.5f, 0.5f, joint);
            vertex(p, at, local(a0, h * end), n, 0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0),
                   joint);
            vertex(p, at, local(a1, h * end), n, 0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1),
                   joint);
            const bool out = Vector3::dot(Vector3::cross(local(a0, h * end) - axisDir * (h * end),
                                                         local(a1, h * end) - axisDir * (h * end)),
                                          n) > 0;
            static constexpr uint32_t kCapOut[3] = {0, 1, 2}, kCapIn[3] = {0, 2, 1};
            for (uint32_t k : out ? kCapOut : kCapIn) p.indices.push_back(b + k);
        }
    }
}

// Rings run from the +y pole down to -y. The first column is repeated at the end so that u can
// reach 1 at the seam: 6 rings and 8 segments make 7 * 9 = 63 vertices.
void addSphere(Primitive& p, Place at, Vector3 radii, int rings, int segs, int joint) {
    const uint32_t base = static_cast<uint32_t>(p.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * r / rings;
        for (int s = 0; s <= segs; ++s) {
            const float th = 2 * kPi * s / segs;
            const Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
            vertex(p, at, {n.x * radii.x, n.y * radii.y, n.z * radii.z}, n, float(s) / segs, float(r) / rings,
                   joint);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            // b lies one ring below a, hence the stride of segs + 1. In the rows at the poles, one
            // triangle of each pair has no area because its ring shrinks to a point.
            const uint32_t a = base + r * (segs + 1) + s, b = a + segs + 1;
            for (uint32_t k : {a, a + 1, b, a + 1, b + 1, b}) p.indices.push_back(k);
        }
}

}  // namespace modelgen
