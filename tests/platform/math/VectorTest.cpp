/*
 * Checks the vector, colour, rectangle and ray types, mostly by comparing small hand-computed
 * results. The first test fixes the handedness and the sign of angles that the later geometry
 * relies on. Inputs are often chosen so that the arithmetic is exact in float, which allows plain
 * equality; results involving roots or trigonometry go through approxEqual or a tolerance. Edge
 * cases such as zero vectors, clamped parameters and shared borders sit beside the ordinary ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "platform/math/Math.h"

using platform::Color;
using platform::Ray;
using platform::Rect;
using platform::Vector2;
using platform::Vector3;

namespace {

#define EXPECT_VEC3_NEAR(a, b, eps) \
    EXPECT_TRUE(platform::approxEqual((a), (b), (eps))) << (a) << " vs " << (b)

TEST(Vector3Axes, LeftHandedCrossAndSignedAngle) {
    // The products follow the cycle right, up, forward: crossing two neighbours in that order
    // gives the third, and swapping them flips the sign, as the last line of this group shows.
    EXPECT_EQ(Vector3::cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::right()), Vector3::back());

    // A positive turn about up takes forward to right.
    EXPECT_FLOAT_EQ(Vector3::signedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90);
    EXPECT_FLOAT_EQ(Vector3::signedAngle(Vector3::right(), Vector3::forward(), Vector3::up()), -90);
    // The sign depends on which side the axis points to, so reversing the axis negates the same
    // turn.
    EXPECT_FLOAT_EQ(Vector3::signedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90);
    // Counter-clockwise is positive in 2D.
    EXPECT_FLOAT_EQ(Vector2::signedAngle(Vector2::right(), Vector2::up()), 90);
    EXPECT_FLOAT_EQ(Vector2::signedAngle(Vector2::up(), Vector2::right()), -90);
    // Opposite directions could be read as either sign; the result is +180.
    EXPECT_FLOAT_EQ(Vector2::signedAngle(Vector2::right(), Vector2::left()), 180);
}

TEST(Vector3Angle, UnsignedAngles) {
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    // (c, s) is a unit vector turned 0.01 degrees away from right. Its x component lies so close
    // to 1 that the float dot product with right rounds to 1.
    const float s = std::sin(0.01f * platform::mathf::kDeg2Rad),
                c = std::cos(0.01f * platform::mathf::kDeg2Rad);
    const std::vector<Case> cases = {
        {Vector3::right(), Vector3::up(), 90},
        {Vector3::forward(), Vector3::back(), 180},
        {{1, 2, 3}, {2, 4, 6}, 0},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {Vector3::zero(), Vector3::up(), 0},
        // Small angles must survive: acos of a float dot product would give 0 here.
        {{1, 0, 0}, {c, s, 0}, 0.01f},
    };
    for (const auto& k : cases) EXPECT_NEAR(Vector3::angle(k.a, k.b), k.degrees, 1e-4f) << k.a << " " << k.b;
    EXPECT_NEAR(Vector2::angle({1, 0}, {c, s}), 0.01f, 1e-4f);
    // The signed angle would be -135 here, since the turn is clockwise.
    EXPECT_FLOAT_EQ(Vector2::angle({1, 0}, {-1, -1}), 135);
}

TEST(Vector3Basics, MagnitudeNormalizeClamp) {
    const Vector3 v{3, 4, 0};
    EXPECT_FLOAT_EQ(v.magnitude(), 5);
    EXPECT_FLOAT_EQ(v.sqrMagnitude(), 25);
    EXPECT_VEC3_NEAR(v.normalized(), (Vector3{0.6f, 0.8f, 0}), 1e-6f);
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    // The length is not zero but lies below the cutoff under which normalising gives the zero
    // vector, instead of scaling up what may be rounding noise.
    EXPECT_EQ((Vector3{1e-6f, 0, 0}).normalized(), Vector3::zero());
    Vector3 w{0, 0, -2};
    w.normalize();
    EXPECT_EQ(w, Vector3::back());
    EXPECT_EQ((Vector2{0, 0}).normalized(), Vector2::zero());
    EXPECT_TRUE(platform::approxEqual((Vector2{-3, 4}).normalized(), Vector2{-0.6f, 0.8f}));

    // v has length 5, so it is scaled by 2.5 / 5. Below the limit, as in the next check, it must
    // come back unchanged.
    EXPECT_VEC3_NEAR(Vector3::clampMagnitude(v, 2.5f), (Vector3{1.5f, 2, 0}), 1e-6f);
    EXPECT_EQ(Vector3::clampMagnitude(v, 6), v);
    EXPECT_TRUE(platform::approxEqual(Vector2::clampMagnitude({0, -10}, 1), Vector2::down()));
    EXPECT_FLOAT_EQ(Vector3::distance({1, 1, 1}, {1, 4, 5}), 5);
    EXPECT_FLOAT_EQ(Vector2::distance({1, 1}, {4, 5}), 5);
}

TEST(Vector3Basics, ArithmeticAndIndexing) {
    Vector3 a{1, 2, 3};
    EXPECT_EQ((a + Vector3{1, 1, 1}), (Vector3{2, 3, 4}));
    EXPECT_EQ((a - Vector3{1, 1, 1}), (Vector3{0, 1, 2}));
    EXPECT_EQ(-a, (Vector3{-1, -2, -3}));
    EXPECT_EQ(2.0f * a, a * 2.0f);
    EXPECT_EQ(a / 2.0f, (Vector3{0.5f, 1, 1.5f}));
    // The steps give (2, 2, 3), (2, 1, 3), (4, 2, 6) and finally (1, 0.5, 1.5). All of these are
    // exact in float, so equality is enough.
    a += {1, 0, 0};
    a -= {0, 1, 0};
    a *= 2;
    a /= 4;
    EXPECT_EQ(a, (Vector3{1, 0.5f, 1.5f}));
    EXPECT_NE(a, Vector3::zero());
    // Indexing must yield a reference: the write has to reach the vector itself and leave its
    // neighbours alone.
    a[1] = 7;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 7);
    EXPECT_EQ(a[2], 1.5f);
    Vector2 b{4, 5};
    b[0] = 2;
    EXPECT_EQ(b, (Vector2{2, 5}));
    EXPECT_EQ(b * 2.0f - Vector2::one(), (Vector2{3, 9}));
    EXPECT_FLOAT_EQ(Vector3::dot({1, 2, 3}, {4, -5, 6}), 12);
    EXPECT_FLOAT_EQ(Vector2::dot({1, 2}, {4, -5}), -6);

    EXPECT_EQ(Vector3::scale({1, 2, 3}, {2, 0, -1}), (Vector3{2, 0, -3}));
    // Each component is chosen on its own, so the result can be a vector equal to neither input,
    // as here.
    EXPECT_EQ(Vector3::min({1, 5, -3}, {2, 0, -1}), (Vector3{1, 0, -3}));
    EXPECT_EQ(Vector3::max({1, 5, -3}, {2, 0, -1}), (Vector3{2, 5, -1}));
    EXPECT_EQ(Vector2::min({1, 5}, {2, 0}), (Vector2{1, 0}));
    EXPECT_EQ(Vector2::max({1, 5}, {2, 0}), (Vector2{2, 5}));
    EXPECT_EQ(platform::toVector2({1, 2, 3}), (Vector2{1, 2}));
    EXPECT_EQ(platform::toVector3({1, 2}), (Vector3{1, 2, 0}));
    EXPECT_EQ(platform::toVector3({1, 2}, 5), (Vector3{1, 2, 5}));
}

TEST(Vector3Motion, LerpAndMoveTowards) {
    const Vector3 a{0, 0, 0}, b{10, 0, -4};
    EXPECT_EQ(Vector3::lerp(a, b, 0.5f), (Vector3{5, 0, -2}));
    EXPECT_EQ(Vector3::lerp(a, b, 1.5f), b);
    EXPECT_EQ(Vector3::lerp(a, b, -1), a);
    EXPECT_EQ(Vector3::lerpUnclamped(a, b, 1.5f), (Vector3{15, 0, -6}));
    EXPECT_EQ(Vector2::lerp({0, 0}, {2, 4}, 2), (Vector2{2, 4}));
    EXPECT_EQ(Vector2::lerpUnclamped({0, 0}, {2, 4}, -1), (Vector2{-2, -4}));

    EXPECT_VEC3_NEAR(Vector3::moveTowards(a, {10, 0, 0}, 3), (Vector3{3, 0, 0}), 1e-6f);
    EXPECT_EQ(Vector3::moveTowards(a, b, 20), b);
    // Start and target coincide, so there is no direction to normalise; a division by the distance
    // would give NaN.
    EXPECT_EQ(Vector3::moveTowards(b, b, 1), b);
    EXPECT_TRUE(platform::approxEqual(Vector2::moveTowards({0, 0}, {0, -10}, 2.5f), Vector2{0, -2.5f}));
    EXPECT_EQ(Vector2::moveTowards({0, 0}, {3, 4}, 5), (Vector2{3, 4}));
}

TEST(Vector3Geometry, ProjectReflect) {
    EXPECT_VEC3_NEAR(Vector3::project({1, 2, 3}, {0, 2, 0}), (Vector3{0, 2, 0}), 1e-6f);
    // The onto vector need not be unit length: the dot product 1 over its squared length 2 gives
    // 0.5 of (1, 0, 1).
    EXPECT_VEC3_NEAR(Vector3::project({1, 1, 0}, {1, 0, 1}), (Vector3{0.5f, 0, 0.5f}), 1e-6f);
    EXPECT_EQ(Vector3::project({1, 2, 3}, Vector3::zero()), Vector3::zero());
    EXPECT_VEC3_NEAR(Vector3::projectOnPlane({1, 2, 3}, {0, 5, 0}), (Vector3{1, 0, 3}), 1e-6f);
    EXPECT_EQ(Vector3::reflect({1, -1, 0}, Vector3::up()), (Vector3{1, 1, 0}));
    // The normal points along the opposite direction to the one in play, yet the vector still
    // flips: v - 2 (v . n) n gives 2 - 4 = -2 in z.
    EXPECT_EQ(Vector3::reflect({0, 0, 2}, Vector3::back()), (Vector3{0, 0, -2}));
}

TEST(Vector3Motion, SlerpAndRotateTowards) {
    const float h = std::sqrt(0.5f);
    // Direction along the arc, length interpolated linearly.
    EXPECT_VEC3_NEAR(Vector3::slerp(Vector3::forward(), Vector3::right() * 2.0f, 0.5f),
                     (Vector3{1.5f * h, 0, 1.5f * h}), 1e-5f);
    EXPECT_VEC3_NEAR(Vector3::slerp(Vector3::forward(), Vector3::right(), 2), Vector3::right(), 1e-6f);
    // Twice the quarter turn from forward to right is a half turn, which ends at back.
    EXPECT_VEC3_NEAR(Vector3::slerpUnclamped(Vector3::forward(), Vector3::right(), 2), Vector3::back(),
                     1e-5f);
    // Opposite directions: still a unit vector half-way round, perpendicular to both.
    const Vector3 mid = Vector3::slerp(Vector3::forward(), Vector3::back(), 0.5f);
    // Opposite vectors define no plane to turn in, so the test accepts any perpendicular direction
    // and does not name one.
    EXPECT_NEAR(mid.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::dot(mid, Vector3::forward()), 0.0f, 1e-5f);

    EXPECT_VEC3_NEAR(Vector3::rotateTowards(Vector3::forward(), Vector3::right(), 30, 0),
                     (Vector3{0.5f, 0, std::sqrt(0.75f)}), 1e-5f);
    // The last two arguments limit the turn in degrees and the change in length separately. Length
    // goes from 1 towards 2 by 0.5 while the direction turns 30 of the 90 degrees.
    const Vector3 r = Vector3::rotateTowards(Vector3::forward(), Vector3::right() * 2.0f, 30, 0.5f);
    EXPECT_NEAR(r.magnitude(), 1.5f, 1e-5f);
    EXPECT_NEAR(Vector3::angle(Vector3::forward(), r), 30.0f, 1e-3f);
    EXPECT_EQ(Vector3::rotateTowards(Vector3::forward(), Vector3::right() * 2.0f, 100, 5),
              Vector3::right() * 2.0f);
}

TEST(MathToString, SixSignificantDigits) {
    EXPECT_EQ(platform::toString(Vector3{1, 2.5f, 0}), "(1, 2.5, 0)");
    // Negative zero prints without its sign, while the -0.1 further down keeps it.
    EXPECT_EQ(platform::toString(Vector3{1.23456789f, -0.0f, 1e-7f}), "(1.23457, 0, 1e-07)");
    EXPECT_EQ(platform::toString(Vector2{3, -4}), "(3, -4)");
    EXPECT_EQ(platform::toString(platform::Quaternion::identity()), "(0, 0, 0, 1)");
    EXPECT_EQ(platform::toString(Color::red()), "(1, 0, 0, 1)");
    EXPECT_EQ(platform::toString(Vector2{123456789.0f, -0.1f}), "(1.23457e+08, -0.1)");
    std::ostringstream os;
    os << Vector3{-1, 0.5f, 100} << ' ' << Color::gray();
    EXPECT_EQ(os.str(), "(-1, 0.5, 100) (0.5, 0.5, 0.5, 1)");
}

TEST(ColorTest, LerpAndArithmetic) {
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.25f), (Color{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 2), Color::white());
    EXPECT_EQ(Color::lerp(Color::clear(), Color::red(), 0.5f), (Color{0.5f, 0, 0, 0.5f}));
    // Channels are not clamped, and alpha is added like the others: 1 + 1 = 2.
    EXPECT_EQ(Color::red() + Color::green(), (Color{1, 1, 0, 2}));
    EXPECT_EQ(Color::white() - Color::cyan(), (Color{1, 0, 0, 0}));
    // Scaling affects alpha too, so a halved opaque colour is also half transparent.
    EXPECT_EQ(Color::white() * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(0.5f * Color::white(), Color::white() * 0.5f);
    EXPECT_EQ((Color{0.5f, 1, 0.2f, 1}) * Color::magenta(), (Color{0.5f, 0, 0.2f, 1}));
    EXPECT_EQ(Color::grey(), Color::gray());
    EXPECT_NE(Color::yellow(), Color::red());
    EXPECT_EQ(Color{}, Color::black());
    EXPECT_EQ(Color::clear().a, 0.0f);
}

TEST(RectTest, ContainsIncludesMinExcludesMax) {
    const Rect r{0, 0, 10, 5};
    struct Case {
        Vector2 p;
        bool inside;
    };
    // The range is half open on both axes, so a point on the border between two adjoining
    // rectangles belongs to just one of them.
    const std::vector<Case> cases = {
        {{0, 0}, true},  {{9.999f, 4.999f}, true}, {{5, 2.5f}, true},     {{10, 0}, false},
        {{0, 5}, false}, {{10, 5}, false},         {{-0.001f, 0}, false}, {{3, -0.001f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p;
}

TEST(RectTest, AccessorsAndOverlaps) {
    const Rect r = Rect::minMaxRect(1, 2, 4, 6);
    // minMaxRect takes two corners, while the constructor takes position and size: 4 - 1 = 3 wide
    // and 6 - 2 = 4 high.
    EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(r.xMin(), 1);
    EXPECT_EQ(r.yMin(), 2);
    EXPECT_EQ(r.xMax(), 4);
    EXPECT_EQ(r.yMax(), 6);
    EXPECT_EQ(r.center(), (Vector2{2.5f, 4}));
    EXPECT_EQ(r.size(), (Vector2{3, 4}));
    EXPECT_EQ(r.position(), (Vector2{1, 2}));

    // This one spans x 3 to 13 and y 5 to 15, sharing x 3 to 4 and y 5 to 6 with r. Sharing only
    // an edge, as in the cases below, does not count.
    EXPECT_TRUE(r.overlaps({3, 5, 10, 10}));
    EXPECT_TRUE(r.overlaps({2, 3, 1, 1}));    // inside
    EXPECT_TRUE(r.overlaps({0, 0, 10, 10}));  // around
    EXPECT_FALSE(r.overlaps({4, 2, 1, 1}));   // touches the right edge
    EXPECT_FALSE(r.overlaps({1, 6, 3, 1}));   // touches the top edge
    EXPECT_FALSE(r.overlaps({-5, -5, 1, 1}));
    EXPECT_NE(r, (Rect{1, 2, 3, 5}));
}

TEST(RayTest, DirectionIsNormalised) {
    const Ray ray({1, 2, 3}, {0, 0, 5});
    EXPECT_EQ(ray.direction, Vector3::forward());
    // The parameter is a distance because the direction has unit length: z is 3 + 2.5 = 5.5. With
    // the raw direction it would be 3 + 12.5 = 15.5.
    EXPECT_EQ(ray.point(2.5f), (Vector3{1, 2, 5.5f}));
    const Ray diagonal({0, 0, 0}, {3, 0, 4});
    EXPECT_VEC3_NEAR(diagonal.point(10), (Vector3{6, 0, 8}), 1e-5f);
}

}  // namespace
