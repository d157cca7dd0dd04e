/*
 * Fixes the rotation conventions of platform::Quaternion and checks that its ways of building,
 * blending and measuring rotations agree with each other. Known turns of the axis vectors settle
 * direction and order first; later tests lean on that, using euler and the yaw helper as the
 * expected side for lookRotation, slerp and rotateTowards. A quaternion and its negation are the
 * same rotation, so rotations are mostly compared through approxEqual, which accepts both signs.
 * EXPECT_EQ appears where the components themselves must match, such as identity fallbacks and
 * exact half turns.
 */
#include "platform/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::Quaternion;
using platform::Vector3;
namespace mathf = platform::mathf;

namespace {

// Serves vectors and quaternions alike through the approxEqual overloads. A braced value passed to
// it needs its own parentheses, because the preprocessor would otherwise split it at its commas.
#define EXPECT_APPROX(a, b, eps) EXPECT_TRUE(platform::approxEqual((a), (b), (eps))) << (a) << " vs " << (b)

Quaternion yaw(float degrees) {
    return Quaternion::angleAxis(degrees, Vector3::up());
}

// Compares the squared length, which avoids a square root; a tolerance of 1e-5 there allows about
// 5e-6 in the length.
bool isUnit(Quaternion q) {
    return std::fabs(Quaternion::dot(q, q) - 1.0f) < 1e-5f;
}

TEST(QuaternionAxes, RotationDirections) {
    struct Case {
        Quaternion q;
        Vector3 in, out;
    };
    const float h = std::sqrt(0.5f);
    // Positive yaw takes forward to right, positive pitch takes forward down and positive roll
    // takes right up. The 120 degree turn about (1, 1, 1) cycles the axes and shows that the axis
    // need not be unit length. A zero axis has no direction and yields no rotation.
    const std::vector<Case> cases = {
        {Quaternion::euler(0, 90, 0), Vector3::forward(), Vector3::right()},
        {Quaternion::angleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
        {Quaternion::euler(0, -90, 0), Vector3::forward(), Vector3::left()},
        {Quaternion::euler(0, 180, 0), Vector3::forward(), Vector3::back()},
        {Quaternion::euler(0, 90, 0), Vector3::right(), Vector3::back()},
        {Quaternion::euler(90, 0, 0), Vector3::forward(), Vector3::down()},
        {Quaternion::euler(-90, 0, 0), Vector3::forward(), Vector3::up()},
        {Quaternion::euler(90, 0, 0), Vector3::up(), Vector3::forward()},
        {Quaternion::euler(0, 0, 90), Vector3::right(), Vector3::up()},
        {Quaternion::euler(0, 30, 0), Vector3::forward(), {0.5f, 0, std::sqrt(0.75f)}},
        {Quaternion::euler(45, 0, 0), Vector3::forward(), {0, -h, h}},
        {Quaternion::angleAxis(120, {1, 1, 1}), Vector3::right(), Vector3::up()},
        {Quaternion::identity(), {1, 2, 3}, {1, 2, 3}},
        {Quaternion::angleAxis(90, Vector3::zero()), {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_APPROX(c.q * c.in, c.out, 1e-6f) << " rotating " << c.in << " by " << c.q;
    }
    // Half turns are exact, not merely close (no cos(90 deg) residue in w).
    EXPECT_EQ(Quaternion::euler(0, 180, 0), (Quaternion{0, 1, 0, 0}));
    EXPECT_EQ(Quaternion::euler(180, 0, 0) * Vector3::forward(), Vector3::back());
    // The half angle is -90, so the axis is scaled by sin = -1 and w is cos = 0. Equality sees
    // signs, so (0, 0, 1, 0) would fail here although it is the same rotation.
    EXPECT_EQ(Quaternion::angleAxis(-180, Vector3::forward()), (Quaternion{0, 0, -1, 0}));
}

TEST(QuaternionEuler, AppliesRollThenPitchThenYaw) {
    // Each case gives a different answer if the three turns are applied in another order.
    struct Case {
        Vector3 angles, in, out;
    };
    const std::vector<Case> cases = {
        // pitch turns forward down, then yaw leaves down alone
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},
        // roll turns right up, then yaw leaves up alone
        {{0, 90, 90}, Vector3::right(), Vector3::up()},
        // roll turns right up, then pitch turns up forward
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
        // roll leaves forward alone, pitch turns it down, yaw leaves down alone
        {{90, 90, 90}, Vector3::forward(), Vector3::down()},
        // roll: up -> left; pitch leaves left; yaw 90: left -> forward
        {{90, 90, 90}, Vector3::up(), Vector3::forward()},
    };
    for (const auto& c : cases) {
        EXPECT_APPROX(Quaternion::euler(c.angles) * c.in, c.out, 1e-6f)
            << " euler" << c.angles << " on " << c.in;
    }
    // A product applies its right factor first, so roll about forward stands last and yaw about up
    // stands first. The euler arguments are in another order: pitch, yaw, roll.
    const Quaternion composed = Quaternion::angleAxis(45, Vector3::up()) *
                                Quaternion::angleAxis(30, Vector3::right()) *
                                Quaternion::angleAxis(60, Vector3::forward());
    EXPECT_APPROX(Quaternion::euler(30, 45, 60), composed, 1e-6f);
}

// Each component equal as an angle (so 359.9999 matches 0).
void expectSameAngles(Vector3 actual, Vector3 expected, float tol) {
    for (int i = 0; i < 3; ++i) {
        // The range is checked on the raw value because deltaAngle ignores whole turns and would
        // accept 360 or -30 as well.
        EXPECT_GE(actual[i], 0.0f);
        EXPECT_LT(actual[i], 360.0f);
        EXPECT_NEAR(mathf::deltaAngle(actual[i], expected[i]), 0.0f, tol)
            << "component " << i << ": " << actual << " vs " << expected;
    }
}

TEST(QuaternionEuler, EulerAnglesTable) {
    struct Case {
        Vector3 in, expected;
    };
    // Inputs outside the reported range come back in their canonical form: -30 returns as 330, and
    // a pitch of 120 as 60 with yaw and roll moved by 180.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 200, 300}, {10, 200, 300}},
        {{350, 10, 20}, {350, 10, 20}},
        {{89, 10, 20}, {89, 10, 20}},
        {{271, 100, 5}, {271, 100, 5}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{0, 360, 720}, {0, 0, 0}},
        // Pitch beyond 90 is the same rotation as 180 - pitch with yaw and roll turned half way.
        {{120, 0, 0}, {60, 180, 180}},
        // At pitch +90 yaw and roll share an axis: roll folds into yaw (yaw - roll), reported roll 0.
        {{90, 0, 0}, {90, 0, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        // At pitch -90 they add up.
        {{270, 30, 20}, {270, 50, 0}},
        {{-90, 0, 45}, {270, 45, 0}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::euler(c.in);
        const Vector3 out = q.eulerAngles();
        expectSameAngles(out, c.expected, 2e-3f);
        // Rebuilding the rotation shows that the reported angles describe q even where they differ
        // from the input, as in the rows with pitch 90.
        EXPECT_APPROX(Quaternion::euler(out), q, 2e-6f) << " from " << c.in;
    }
}

TEST(QuaternionEuler, RoundTripOverAGrid) {
    // Every rotation survives euler(eulerAngles(q)), including pitches at and next to +-90.
    const float pitches[] = {-90, -89.99f, -60, -15, 0, 37, 89.9f, 89.999f, 90, 90.001f, 135, 180, 250};
    int checked = 0;
    for (float p : pitches) {
        // Yaw takes 12 values (-180 to 337) and roll 9 (-170 to 302). The steps are whole numbers,
        // so the float counters stay exact.
        for (float y = -180; y < 360; y += 47) {
            for (float r = -170; r < 360; r += 59) {
                const Quaternion q = Quaternion::euler(p, y, r);
                const Vector3 e = q.eulerAngles();
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(e[i], 0.0f);
                    ASSERT_LT(e[i], 360.0f);
                }
                // Compares rotations and not angles, since a pitch of 135 legitimately returns as
                // a different triple.
                ASSERT_TRUE(platform::approxEqual(Quaternion::euler(e), q, 1e-5f))
                    << "euler(" << p << ", " << y << ", " << r << ") -> " << e;
                ++checked;
            }
        }
    }
    // Guards against a changed loop bound quietly skipping part of the grid.
    EXPECT_EQ(checked, 13 * 12 * 9);
}

TEST(QuaternionLookRotation, ForwardAndUp) {
    struct Case {
        Vector3 forward, up;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0}, Vector3::up()},           {{0, 0, -1}, Vector3::up()}, {{1, 1, 1}, Vector3::up()},
        {{0.3f, -0.8f, 0.2f}, Vector3::up()}, {{0, 0, 3}, {1, 0, 0}},      {{-2, 0.5f, -1}, {0, 2, 1}},
        {{0, 0.999f, 0.001f}, Vector3::up()}, {{1, 0, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::lookRotation(c.forward, c.up);
        const Vector3 f = c.forward.normalized();
        // The up argument is only a hint and need not be perpendicular to forward; the part of it
        // lying across forward is what the rotated up axis must match. For the row with y 0.999
        // that part is only about 0.001 long, so rounding grows when it is normalised.
        const Vector3 wantUp = Vector3::projectOnPlane(c.up, f).normalized();
        EXPECT_TRUE(isUnit(q)) << q;
        EXPECT_APPROX(q * Vector3::forward(), f, 1e-5f) << " forward for " << c.forward;
        EXPECT_APPROX(q * Vector3::up(), wantUp, 1e-4f) << " up for " << c.forward << " " << c.up;
        // A rotation, not a mirror: right stays up x forward.
        EXPECT_APPROX(q * Vector3::right(), Vector3::cross(wantUp, f), 1e-4f);
    }
    EXPECT_APPROX(Quaternion::lookRotation(Vector3::right()), Quaternion::euler(0, 90, 0), 1e-6f);
    EXPECT_APPROX(Quaternion::lookRotation(Vector3::back()), Quaternion::euler(0, 180, 0), 1e-6f);
    // With forward unchanged, turning up onto right is a roll of -90, which is 270.
    EXPECT_APPROX(Quaternion::lookRotation(Vector3::forward(), Vector3::right()),
                  Quaternion::euler(0, 0, 270), 1e-6f);
    EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(QuaternionLookRotation, ForwardParallelToUpStillValid) {
    // Nothing of up is left after projection when it is zero or parallel to forward, so the roll
    // is not determined. These cases check only that the result is a unit rotation facing the
    // right way.
    for (Vector3 f : {Vector3::up(), Vector3::down(), Vector3{0, 5, 0}}) {
        for (Vector3 up : {Vector3::up(), Vector3::zero()}) {
            const Quaternion q = Quaternion::lookRotation(f, up);
            EXPECT_TRUE(isUnit(q)) << q;
            EXPECT_APPROX(q * Vector3::forward(), f.normalized(), 1e-6f) << f;
        }
    }
    // Looking straight down is pitching down by 90.
    EXPECT_APPROX(Quaternion::lookRotation(Vector3::down()), Quaternion::euler(90, 0, 0), 1e-6f);
}

TEST(QuaternionFromTo, MapsFromOntoToByTheShortestTurn) {
    struct Case {
        Vector3 from, to;
    };
    // Opposite vectors have a zero cross product and so give no axis; the half turn needs some
    // perpendicular axis instead. The row with 1e-4 covers the other end, a turn so small that its
    // axis comes from a tiny cross product.
    const std::vector<Case> cases = {
        {Vector3::forward(), Vector3::right()},
        {Vector3::up(), {1, 1, 0}},
        {Vector3::forward(), Vector3::back()},
        {{1, 2, 3}, {-1, -2, -3}},
        {{1, 0, 0}, {1, 1e-4f, 0}},
        {Vector3::right(), Vector3::left()},
        {{0, 3, 0}, {0, -0.5f, 0}},
        {{1, 2, 3}, {1, 2, 3}},
        {{-4, 1, 2}, {0.5f, 3, -1}},
    };
    for (const auto& c : cases) {
        const Quaternion q = Quaternion::fromToRotation(c.from, c.to);
        EXPECT_TRUE(isUnit(q)) << q;
        // Both sides are normalised because a rotation keeps length, while the pairs may differ in
        // theirs.
        EXPECT_APPROX(q * c.from.normalized(), c.to.normalized(), 1e-5f) << " " << c.from << " -> " << c.to;
        // Many rotations map one direction onto another. Requiring the turn to be no larger than
        // the angle between the vectors excludes any extra twist about the target.
        EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), q), Vector3::angle(c.from, c.to), 1e-3f);
    }
    // Turning around from forward is a yaw.
    EXPECT_APPROX(Quaternion::fromToRotation(Vector3::forward(), Vector3::back()), yaw(180), 1e-6f);
    EXPECT_EQ(Quaternion::fromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(QuaternionInterpolation, SlerpHalfwayAndShortestPath) {
    EXPECT_APPROX(Quaternion::slerp(Quaternion::identity(), yaw(90), 0.5f), yaw(45), 1e-6f);
    EXPECT_APPROX(Quaternion::slerp(Quaternion::identity(), yaw(90), 0.25f), yaw(22.5f), 1e-6f);
    // These quaternions hold half angles of 5 and 175 degrees, so their dot product is negative.
    // Without flipping one of them the blend would go the long way and pass through 180 instead of
    // 0.
    EXPECT_APPROX(Quaternion::slerp(yaw(10), yaw(350), 0.5f), Quaternion::identity(), 1e-6f);
    const Quaternion b = yaw(90);
    // The same rotation as b with the opposite sign, so the blend must give the same result.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_APPROX(Quaternion::slerp(Quaternion::identity(), negB, 0.5f), yaw(45), 1e-6f);
    // t is clamped; the unclamped form extrapolates.
    EXPECT_APPROX(Quaternion::slerp(Quaternion::identity(), b, 2), b, 1e-6f);
    EXPECT_APPROX(Quaternion::slerp(Quaternion::identity(), b, -1), Quaternion::identity(), 1e-6f);
    EXPECT_APPROX(Quaternion::slerpUnclamped(Quaternion::identity(), b, 2), yaw(180), 1e-6f);
    // Tiny arcs keep their size.
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(),
                                  Quaternion::slerp(Quaternion::identity(), yaw(0.002f), 0.5f)),
                0.001f, 1e-5f);
    // General rotations: half way is equally far from both ends.
    const Quaternion p = Quaternion::euler(10, 20, 30), q = Quaternion::euler(-40, 100, 5);
    const Quaternion mid = Quaternion::slerp(p, q, 0.5f);
    EXPECT_NEAR(Quaternion::angle(p, mid), Quaternion::angle(p, q) / 2, 1e-3f);
    EXPECT_NEAR(Quaternion::angle(mid, q), Quaternion::angle(p, q) / 2, 1e-3f);

    // The plain average of these two quaternions has length cos(22.5 deg), about 0.924, so lerp
    // has to normalise its result. It agrees with slerp here because half way is symmetric; at
    // other values of t the two would differ.
    const Quaternion l = Quaternion::lerp(Quaternion::identity(), b, 0.5f);
    EXPECT_TRUE(isUnit(l));
    EXPECT_APPROX(l, yaw(45), 1e-6f);
    EXPECT_APPROX(Quaternion::lerp(yaw(10), yaw(350), 0.5f), Quaternion::identity(), 1e-6f);
    EXPECT_APPROX(Quaternion::lerp(Quaternion::identity(), b, 3), b, 1e-6f);
}

TEST(QuaternionInterpolation, RotateTowardsStepsAndLands) {
    EXPECT_APPROX(Quaternion::rotateTowards(Quaternion::identity(), yaw(90), 30), yaw(30), 1e-6f);
    EXPECT_APPROX(Quaternion::rotateTowards(yaw(90), Quaternion::identity(), 30), yaw(60), 1e-6f);
    // A step larger than the remaining angle returns the target exactly, with no overshoot and no
    // rounding.
    EXPECT_EQ(Quaternion::rotateTowards(Quaternion::identity(), yaw(90), 120), yaw(90));
    EXPECT_EQ(Quaternion::rotateTowards(yaw(5), yaw(5), 0), yaw(5));
    // Shortest way: from 10 to 350 passes through 0.
    EXPECT_APPROX(Quaternion::rotateTowards(yaw(10), yaw(350), 15), yaw(-5), 1e-6f);
}

TEST(QuaternionMeasure, AngleBetweenRotations) {
    struct Case {
        Quaternion a, b;
        float degrees;
    };
    const Quaternion p = Quaternion::euler(10, 20, 30);
    // The turn of 0.01 degrees has a half angle whose cosine differs from 1 by about 4e-9, less
    // than a float can show, so an acos of the float dot product would report 0. The row with p
    // and its negation must give 0, not 360.
    const std::vector<Case> cases = {
        {Quaternion::identity(), yaw(90), 90},
        {yaw(90), yaw(-90), 180},
        {p, {-p.x, -p.y, -p.z, -p.w}, 0},
        {p, p, 0},
        {Quaternion::identity(), Quaternion::euler(0.01f, 0, 0), 0.01f},
        {yaw(170), yaw(-170), 20},
        {p, p * Quaternion::angleAxis(25, {1, 2, 3}), 25},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Quaternion::angle(c.a, c.b), c.degrees, 1e-4f) << c.a << " " << c.b;
}

TEST(QuaternionMeasure, ToAngleAxis) {
    float degrees = -1;
    Vector3 axis;
    Quaternion::angleAxis(30, {1, 1, 0}).toAngleAxis(degrees, axis);
    EXPECT_NEAR(degrees, 30, 1e-4f);
    EXPECT_APPROX(axis, (Vector3{std::sqrt(0.5f), std::sqrt(0.5f), 0}), 1e-6f);
    // A negative turn comes back as a positive one about the opposite axis: -90 about up becomes
    // 90 about down.
    Quaternion::angleAxis(-90, Vector3::up()).toAngleAxis(degrees, axis);
    EXPECT_NEAR(degrees, 90, 1e-4f);
    EXPECT_APPROX(axis, Vector3::down(), 1e-6f);
    // No rotation has no axis of its own, so right is reported. The variables still hold 90 and
    // down from before, which proves that both are written.
    Quaternion::identity().toAngleAxis(degrees, axis);
    EXPECT_EQ(degrees, 0);
    EXPECT_EQ(axis, Vector3::right());
}

TEST(QuaternionAlgebra, InverseAndComparison) {
    const Quaternion q = Quaternion::euler(25, -70, 140);
    const Vector3 v{1, -2, 0.5f};
    EXPECT_APPROX(q * Quaternion::inverse(q), Quaternion::identity(), 1e-6f);
    EXPECT_APPROX(Quaternion::inverse(q) * (q * v), v, 1e-5f);
    // (a * b) applies b first.
    const Quaternion a = yaw(90), b = Quaternion::euler(90, 0, 0);
    EXPECT_APPROX((a * b) * Vector3::forward(), a * (b * Vector3::forward()), 1e-6f);
    // Pitch takes forward down, and yaw then leaves it there. In the reverse order below, yaw
    // takes forward to right, the pitch axis, which pitch cannot move.
    EXPECT_APPROX((a * b) * Vector3::forward(), Vector3::down(), 1e-6f);
    EXPECT_APPROX((b * a) * Vector3::forward(), Vector3::right(), 1e-6f);

    const Quaternion scaled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
    EXPECT_APPROX(scaled.normalized(), q, 1e-6f);
    // A zero quaternion cannot be divided by its length, so it falls back to the identity.
    EXPECT_EQ((Quaternion{0, 0, 0, 0}).normalized(), Quaternion::identity());

    const Quaternion neg{-q.x, -q.y, -q.z, -q.w};
    EXPECT_TRUE(platform::approxEqual(q, neg));
    EXPECT_NE(q, neg);
    // A turn of 0.01 degrees moves the components by less than 1e-4, so the default tolerance has
    // to be tighter than that.
    EXPECT_FALSE(platform::approxEqual(q, Quaternion::euler(25, -70, 140.01f)));
    // Flipping only some signs is a different rotation.
    EXPECT_FALSE(platform::approxEqual(q, Quaternion{q.x, q.y, q.z, -q.w}));
    EXPECT_EQ(Quaternion{}, Quaternion::identity());
}

}  // namespace
