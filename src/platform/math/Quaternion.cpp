#include "platform/math/Quaternion.h"

#include <cmath>

namespace platform {

namespace {

constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Work in double where float would lose digits (near-parallel vectors, small arcs); the results
// are rounded back to float once.
struct QuatD {
    double x, y, z, w;
};

QuatD toDouble(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

Quaternion toFloat(QuatD q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

double dotD(QuatD a, QuatD b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Unit length; false for a zero (or non-finite) quaternion.
bool normalizeD(QuatD& q) {
    const double n = std::sqrt(dotD(q, q));
    if (!(n > 1e-30) || !std::isfinite(n)) return false;
    q = {q.x / n, q.y / n, q.z / n, q.w / n};
    return true;
}

// A rotation turning half a turn about some axis perpendicular to unit direction a; turning about
// up is preferred so that "turn around" means a yaw.
Quaternion halfTurnPerpendicularTo(Vector3 a) {
    Vector3 axis = Vector3::cross(a, Vector3::right());
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(a, Vector3::up());
    axis = axis.normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
}

}  // namespace

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.normalized();
    if (n == Vector3::zero()) return identity();
    float s = 0.0f, c = 1.0f;
    mathf::detail::sinCosDegrees(degrees * 0.5f, s, c);
    return {n.x * s, n.y * s, n.z * s, c};
}

Quaternion Quaternion::euler(float x, float y, float z) {
    float sx, cx, sy, cy, sz, cz;
    mathf::detail::sinCosDegrees(x * 0.5f, sx, cx);
    mathf::detail::sinCosDegrees(y * 0.5f, sy, cy);
    mathf::detail::sinCosDegrees(z * 0.5f, sz, cz);
    const Quaternion yaw{0.0f, sy, 0.0f, cy};
    const Quaternion pitch{sx, 0.0f, 0.0f, cx};
    const Quaternion roll{0.0f, 0.0f, sz, cz};
    return yaw * pitch * roll;
}

Vector3 Quaternion::eulerAngles() const {
    QuatD q = toDouble(*this);
    if (!normalizeD(q)) return Vector3::zero();
    // Entries of the rotation matrix R = Ry(yaw) * Rx(pitch) * Rz(roll) that the angles are read from:
    // row 1 is (cos p sin r, cos p cos r, -sin p), column 2 is (cos p sin y, -sin p, cos p cos y).
    const double r00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    const double r02 = 2.0 * (q.x * q.z + q.w * q.y);
    const double r10 = 2.0 * (q.x * q.y + q.w * q.z);
    const double r11 = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
    const double r12 = 2.0 * (q.y * q.z - q.w * q.x);
    const double r20 = 2.0 * (q.x * q.z - q.w * q.y);
    const double r22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);

    const double cosPitch = std::sqrt(r10 * r10 + r11 * r11);
    const double pitch = std::atan2(-r12, cosPitch);
    double yaw, roll;
    // Below this cos(pitch) the float input cannot tell yaw from roll; dropping the roll then
    // changes the rotation by less than the input's own rounding.
    if (cosPitch > 1e-5) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // With pitch at +-90 and roll 0, column 0 is (cos y, 0, -sin y).
        yaw = std::atan2(-r20, r00);
        roll = 0.0;
    }
    return {mathf::wrapAngle360(static_cast<float>(pitch * kRad2DegD)),
            mathf::wrapAngle360(static_cast<float>(yaw * kRad2DegD)),
            mathf::wrapAngle360(static_cast<float>(roll * kRad2DegD))};
}

void Quaternion::toAngleAxis(float& degrees, Vector3& axis) const {
    QuatD q = toDouble(*this);
    if (!normalizeD(q)) {
        degrees = 0.0f;
        axis = Vector3::right();
        return;
    }
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    degrees = static_cast<float>(2.0 * std::atan2(s, q.w) * kRad2DegD);
    if (s > 1e-9) {
        axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
    } else {
        axis = Vector3::right();
    }
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::cross(up, f);
    const float rLen = r.magnitude();
    if (!(rLen > 1e-6f * up.magnitude()) || rLen == 0.0f) {
        // Up gives no sideways direction: turn forward onto f the shortest way.
        return fromToRotation(Vector3::forward(), f);
    }
    r = r / rLen;
    const Vector3 u = Vector3::cross(f, r);

    // Rotation matrix with columns r, u, f, converted to a quaternion from its largest diagonal term.
    const double m00 = r.x, m01 = u.x, m02 = f.x;
    const double m10 = r.y, m11 = u.y, m12 = f.y;
    const double m20 = r.z, m21 = u.z, m22 = f.z;
    const double trace = m00 + m11 + m22;
    QuatD q;
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    normalizeD(q);
    return toFloat(q);
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
    const double fl = std::sqrt(double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z);
    const double tl = std::sqrt(double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z);
    if (!(fl > 0.0) || !(tl > 0.0) || !std::isfinite(fl) || !std::isfinite(tl)) return identity();
    const double ax = from.x / fl, ay = from.y / fl, az = from.z / fl;
    const double bx = to.x / tl, by = to.y / tl, bz = to.z / tl;
    // The half-way direction h: turning a onto h is half the rotation, so (a x h, a . h) is
    // exactly the unit quaternion wanted, without the cancellation of 1 + a . b.
    double hx = ax + bx, hy = ay + by, hz = az + bz;
    const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    if (hl < 1e-6) {
        return halfTurnPerpendicularTo(
            {static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)});
    }
    hx /= hl, hy /= hl, hz /= hl;
    QuatD q{ay * hz - az * hy, az * hx - ax * hz, ax * hy - ay * hx, ax * hx + ay * hy + az * hz};
    normalizeD(q);
    return toFloat(q);
}

Quaternion Quaternion::slerpUnclamped(Quaternion a, Quaternion b, float t) {
    QuatD qa = toDouble(a), qb = toDouble(b);
    if (!normalizeD(qa)) qa = {0, 0, 0, 1};
    if (!normalizeD(qb)) qb = {0, 0, 0, 1};
    double d = dotD(qa, qb);
    if (d < 0.0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    double wa, wb;
    if (d > 0.99999) {
        // Arc too small for sin() ratios: normalised linear interpolation is exact to double precision.
        wa = 1.0 - t;
        wb = t;
    } else {
        const double theta = std::acos(d);
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    QuatD q{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb};
    if (!normalizeD(q)) return identity();
    return toFloat(q);
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    return slerpUnclamped(a, b, mathf::clamp01(t));
}

Quaternion Quaternion::lerp(Quaternion a, Quaternion b, float t) {
    t = mathf::clamp01(t);
    const float sign = dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const Quaternion q{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                       a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t};
    return q.normalized();
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    // The relative rotation conj(a) * b; its half-angle comes from atan2, accurate at small angles.
    const QuatD qa = toDouble(a), qb = toDouble(b);
    const double rx = qa.w * qb.x - qa.x * qb.w - qa.y * qb.z + qa.z * qb.y;
    const double ry = qa.w * qb.y - qa.y * qb.w - qa.z * qb.x + qa.x * qb.z;
    const double rz = qa.w * qb.z - qa.z * qb.w - qa.x * qb.y + qa.y * qb.x;
    const double rw = qa.w * qb.w + qa.x * qb.x + qa.y * qb.y + qa.z * qb.z;
    const double s = std::sqrt(rx * rx + ry * ry + rz * rz);
    return static_cast<float>(2.0 * std::atan2(s, std::fabs(rw)) * kRad2DegD);
}

Quaternion Quaternion::rotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float total = angle(from, to);
    if (total == 0.0f || total <= maxDegreesDelta) return to;
    return slerpUnclamped(from, to, maxDegreesDelta / total);
}

}  // namespace platform
