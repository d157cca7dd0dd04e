/*
 * Checks the scalar helpers in platform::mathf: angle wrapping, interpolation, conversion to int,
 * damped motion, and sine and cosine in degrees. Tables of inputs and expected values are looped
 * through the function under test, and a streamed input names the row that failed. The damping
 * tests share simulateSmoothDamp, which feeds the velocity of one frame into the next and returns
 * the path for the caller to judge. Exact comparison marks results that must hit a value without
 * rounding error.
 */
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace mathf = platform::mathf;

namespace {

TEST(MathfAngles, DeltaAngleIsShortestSignedArc) {
    struct Case {
        float current, target, expected;
    };
    // The result is target minus current, reduced by whole turns into (-180, 180]. From -10 to 190
    // the raw difference of 200 becomes -160. A half turn is reported as +180 either way, so 90 to
    // -90 gives 180.
    const std::vector<Case> cases = {
        {10, 350, -20},   {350, 10, 20}, {0, 180, 180}, {180, 0, 180},       {0, -180, 180},   {720, 10, 10},
        {-10, 190, -160}, {0, 540, 180}, {30, 30, 0},   {1080.5f, 0, -0.5f}, {-170, 170, -20}, {90, -90, 180},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(mathf::deltaAngle(c.current, c.target), c.expected)
            << c.current << " -> " << c.target;
    }
}

TEST(MathfAngles, WrapAngleRanges) {
    struct Case {
        float angle, to180, to360;
    };
    const std::vector<Case> cases = {
        {0, 0, 0},       {360, 0, 0}, {-180, 180, 180}, {180, 180, 180},         {540, 180, 180},
        {-90, -90, 270}, {725, 5, 5}, {-725, -5, 355},  {359.5f, -0.5f, 359.5f}, {-360, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(mathf::wrapAngle180(c.angle), c.to180) << c.angle;
        EXPECT_FLOAT_EQ(mathf::wrapAngle360(c.angle), c.to360) << c.angle;
    }
    // 360 - 1e-6 is not a float below 360: the result must still stay inside [0, 360).
    const float tiny = mathf::wrapAngle360(-1e-6f);
    // Floats just below 360 are about 3e-5 apart, so adding 360 to -1e-6 rounds to 360 itself, the
    // excluded end.
    EXPECT_GE(tiny, 0.0f);
    EXPECT_LT(tiny, 360.0f);
    EXPECT_NEAR(mathf::deltaAngle(tiny, 0.0f), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(mathf::wrapAngle180(-1e-6f), -1e-6f);
}

TEST(MathfAngles, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(mathf::repeat(5.5f, 2), 1.5f);
    EXPECT_FLOAT_EQ(mathf::repeat(-0.5f, 2), 1.5f);
    EXPECT_FLOAT_EQ(mathf::repeat(4, 2), 0);
    // With length 2 the wave has period 4: it rises from 0 to 2 and falls from 2 to 4, so 3 gives
    // 1 and so does 5.
    const float pingPong[][2] = {{0, 0}, {0.5f, 0.5f}, {2, 2}, {3, 1}, {4, 0}, {5, 1}, {-1, 1}};
    for (const auto& c : pingPong) EXPECT_FLOAT_EQ(mathf::pingPong(c[0], 2), c[1]) << c[0];
}

TEST(MathfAngles, LerpAngleAndMoveTowardsAngleTakeTheShortArc) {
    // The result is not wrapped: the arc from 350 to 10 is +20, so half way is 350 + 10 = 360, not
    // 0.
    EXPECT_FLOAT_EQ(mathf::lerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(mathf::lerpAngle(10, 350, 0.25f), 5);
    EXPECT_FLOAT_EQ(mathf::lerpAngle(10, 350, 2), -10);  // t clamped

    struct Case {
        float current, target, maxDelta, expected;
    };
    // Once maxDelta covers the remaining arc, the target comes back as it was passed: 350 to 10 by
    // 30 gives 10, not 370.
    const std::vector<Case> cases = {
        {350, 10, 5, 355}, {350, 10, 30, 10},   {10, 350, 5, 5},      {0, 180, 10, 10},
        {0, 90, 90, 90},   {170, -170, 5, 175}, {-170, 170, 5, -175},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(mathf::moveTowardsAngle(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
}

TEST(MathfScalar, MoveTowardsStopsAtTarget) {
    EXPECT_FLOAT_EQ(mathf::moveTowards(0, 1, 5), 1);
    EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(mathf::moveTowards(0, -10, 3), -3);
    EXPECT_FLOAT_EQ(mathf::moveTowards(4, 4, 1), 4);
}

TEST(MathfScalar, ClampLerpInverseLerp) {
    EXPECT_FLOAT_EQ(mathf::clamp(1.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(mathf::clamp(-2.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(mathf::clamp(7, 0, 5), 5);
    EXPECT_EQ(mathf::clamp(-7, 0, 5), 0);
    // Mixed argument types pick the float version.
    EXPECT_FLOAT_EQ(mathf::clamp(0.25f, 0, 1), 0.25f);
    EXPECT_FLOAT_EQ(mathf::clamp(2.5, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(mathf::clamp01(-0.5f), 0);

    EXPECT_FLOAT_EQ(mathf::lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(mathf::lerp(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(mathf::lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(mathf::lerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(mathf::inverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 4, 9), 1);
    // An empty range would mean 0 / 0, so the result is fixed at 0 instead of NaN.
    EXPECT_FLOAT_EQ(mathf::inverseLerp(3, 3, 3), 0);
}

TEST(MathfScalar, RoundingHalvesToEvenAndSaturates) {
    struct Case {
        float v;
        int round, floor, ceil;
    };
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The last two rows lie outside
    // int, where a plain cast from float is undefined behaviour, so results must stop at the int
    // limits.
    const std::vector<Case> cases = {
        {2.5f, 2, 2, 3},
        {3.5f, 4, 3, 4},
        {-2.5f, -2, -3, -2},
        {-3.5f, -4, -4, -3},
        {1.4f, 1, 1, 2},
        {1.6f, 2, 1, 2},
        {-1.6f, -2, -2, -1},
        {0.5f, 0, 0, 1},
        {-0.5f, 0, -1, 0},
        {7, 7, 7, 7},
        {1e10f, INT_MAX, INT_MAX, INT_MAX},
        {-1e10f, INT_MIN, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mathf::roundToInt(c.v), c.round) << c.v;
        EXPECT_EQ(mathf::floorToInt(c.v), c.floor) << c.v;
        EXPECT_EQ(mathf::ceilToInt(c.v), c.ceil) << c.v;
    }
    EXPECT_EQ(mathf::roundToInt(std::nanf("")), 0);
}

TEST(MathfScalar, SignAndApproximately) {
    EXPECT_EQ(mathf::sign(0.0f), 1.0f);
    EXPECT_EQ(mathf::sign(-0.0f), 1.0f);
    EXPECT_EQ(mathf::sign(2.0f), 1.0f);
    EXPECT_EQ(mathf::sign(-1e-30f), -1.0f);

    EXPECT_TRUE(mathf::approximately(1.0f, 1.0f + 1e-7f));
    // The tolerance grows with the operands: near 1000 a gap of about 1.2e-4 is accepted, while a
    // smaller gap of 1e-4 near 1 is rejected below.
    EXPECT_TRUE(mathf::approximately(1000.0f, 1000.0001f));
    EXPECT_TRUE(mathf::approximately(0.0f, 0.0f));
    EXPECT_FALSE(mathf::approximately(1.0f, 1.0001f));
    EXPECT_FALSE(mathf::approximately(0.0f, 1e-20f));
    EXPECT_GT(mathf::kEpsilon, 0.0f);
    EXPECT_EQ(mathf::kEpsilon / 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(90.0f * mathf::kDeg2Rad, mathf::kPi / 2);
    EXPECT_FLOAT_EQ(mathf::kPi * mathf::kRad2Deg, 180.0f);
}

// Steps smoothDamp at 60 frames per second and records every position.
std::vector<float> simulateSmoothDamp(float from, float to, float smoothTime, float maxSpeed, int frames,
                                      float* finalVelocity = nullptr) {
    std::vector<float> out;
    float x = from, v = 0.0f;
    for (int i = 0; i < frames; ++i) {
        // v is updated in place and carries the speed from frame to frame; resetting it would
        // restart the motion from rest. The start position is not recorded, so out[i] is the
        // position after i + 1 frames.
        x = mathf::smoothDamp(x, to, v, smoothTime, maxSpeed, 1.0f / 60.0f);
        out.push_back(x);
    }
    if (finalVelocity) *finalVelocity = v;
    return out;
}

TEST(MathfSmoothDamp, ReachesTargetMonotonicallyWithoutOvershoot) {
    struct Case {
        float from, to;
    };
    for (const Case c : {Case{0, 10}, Case{10, -5}, Case{-3, -2.5f}}) {
        float velocity = 0;
        const auto xs = simulateSmoothDamp(c.from, c.to, 0.3f, mathf::kInfinity, 240, &velocity);
        const float dir = c.to > c.from ? 1.0f : -1.0f;
        float prev = c.from;
        for (float x : xs) {
            ASSERT_GE((x - prev) * dir, 0.0f) << "moved backwards";
            ASSERT_LE((x - c.to) * dir, 0.0f) << "overshot";
            prev = x;
        }
        EXPECT_NEAR(xs.back(), c.to, 1e-3f);
        EXPECT_NEAR(velocity, 0.0f, 1e-2f);
    }
}

TEST(MathfSmoothDamp, FollowsCriticallyDampedCurve) {
    // A critically damped spring with omega = 2 / smoothTime covers 1 - 3 e^-2 (59.4%) of the gap
    // after one smoothTime and 1 - 5 e^-4 (90.8%) after two.
    const auto xs = simulateSmoothDamp(0, 10, 0.5f, mathf::kInfinity, 60);
    EXPECT_NEAR(xs[29], 10.0f * (1.0f - 3.0f * std::exp(-2.0f)), 0.1f);
    EXPECT_NEAR(xs[59], 10.0f * (1.0f - 5.0f * std::exp(-4.0f)), 0.1f);
}

TEST(MathfSmoothDamp, RespectsMaxSpeed) {
    const float maxSpeed = 2.0f;
    const auto xs = simulateSmoothDamp(0, 100, 0.3f, maxSpeed, 120);
    float prev = 0;
    for (float x : xs) {
        EXPECT_LE((x - prev) * 60.0f, maxSpeed * 1.01f);
        prev = x;
    }
    // After two seconds at most 4 units, and close to full speed by then.
    EXPECT_LE(xs.back(), 4.0f);
    EXPECT_GT(xs.back(), 3.0f);
}

TEST(MathfSmoothDamp, FastApproachLandsOnTargetAndStops) {
    // Moving quickly towards a close target: the spring step would carry past it.
    float velocity = 100.0f;
    // At speed 100 one frame covers about 1.67 units, more than the gap of 1. The speed must be
    // cleared on landing, or the next frame would carry the position off the target again.
    EXPECT_EQ(mathf::smoothDamp(0.0f, 1.0f, velocity, 0.3f, mathf::kInfinity, 1.0f / 60.0f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
    velocity = -100.0f;
    EXPECT_EQ(mathf::smoothDamp(0.0f, -1.0f, velocity, 0.3f, mathf::kInfinity, 1.0f / 60.0f), -1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, ZeroDeltaTimeChangesNothing) {
    float velocity = 3.0f;
    // A velocity computed as distance over deltaTime would divide by zero here, so both values
    // must stay as they were.
    EXPECT_EQ(mathf::smoothDamp(1.0f, 5.0f, velocity, 0.3f, mathf::kInfinity, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 3.0f);
}

TEST(MathfSmoothDamp, AngleCrossesZeroTheShortWay) {
    float x = 350.0f, v = 0.0f;
    for (int i = 0; i < 240; ++i) {
        const float next = mathf::smoothDampAngle(x, 10.0f, v, 0.3f, mathf::kInfinity, 1.0f / 60.0f);
        // The angle keeps growing past 360 and settles near 370 instead of jumping back to 10,
        // hence the bound below and the deltaAngle check after the loop.
        ASSERT_GE(next, x);
        ASSERT_LE(next, 370.0f);
        x = next;
    }
    EXPECT_NEAR(mathf::deltaAngle(x, 10.0f), 0.0f, 1e-3f);
}

TEST(MathfTrig, SinCosDegreesExactOnQuarterTurns) {
    // Compared exactly, since converting 180 to radians in float and calling sin leaves a small
    // residue instead of 0.
    const float cases[][3] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0}, {450, 1, 0}};
    for (const auto& c : cases) {
        float s, co;
        mathf::detail::sinCosDegrees(c[0], s, co);
        EXPECT_EQ(s, c[1]) << c[0];
        EXPECT_EQ(co, c[2]) << c[0];
    }
    float s, c;
    mathf::detail::sinCosDegrees(30, s, c);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(c, std::sqrt(3.0f) / 2);
    mathf::detail::sinCosDegrees(-135, s, c);
    EXPECT_FLOAT_EQ(s, -std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(c, -std::sqrt(0.5f));
}

}  // namespace
