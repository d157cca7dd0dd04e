// The camera's state and vector operations: state copy and blend, the enlarged near-clip corners,
// angle clamping and the follow smoothing's point interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/camera/Extensions.h"
#include "game/camera/TPCameraListData.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

using namespace platform;
using game::Extensions;
using game::TPCameraMode;
using game::TPCameraState;

namespace {

// Whole turns come off first and the limits apply afterwards, so 725 becomes 5 and 370 becomes 10.
// An angle already within 360 either way is not wrapped: -300 with limits -40 to 80 gives -40, not
// 60. Exactly 360 stays too, which is why 720 ends at 360 and not 0. NaN and both infinities have
// no remainder to wrap to and must give the lower limit.
TEST(ClampAngle, WrapsWholeTurnsThenClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float angle, min, max, want;
    } cases[] = {
        {725, -360, 360, 5},
        {-400, -40, 80, -40},
        {100, -40, 80, 80},
        {370, -360, 360, 10},
        {30, -40, 80, 30},
        {-725, -360, 360, -5},
        {720, -360, 360, 360},
        {-720, -360, 360, -360},
        {360, -360, 360, 360},
        {-360, -360, 360, -360},
        {1090, -360, 360, 10},
        {-300, -40, 80, -40},
        {1e9f, -1e9f, 1e9f, std::fmod(1e9f, 360.0f)},
        {nan, -40, 80, -40},
        {inf, -40, 80, -40},
        {-inf, -40, 80, -40},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Extensions::ClampAngle(c.angle, c.min, c.max), c.want)
            << "ClampAngle(" << c.angle << ", " << c.min << ", " << c.max << ")";
}

// Limits of 1e6 either way take the clamping out of the comparison and leave the wrapping alone.
// The start and the 7.25 step are exact in binary, so no rounding builds up over the sweep. It
// lands on no multiple of 360, so those boundaries are covered by the table above.
TEST(ClampAngle, MatchesTheWrappingLoopForOrdinaryAngles) {
    auto loop = [](float a) {
        // Both comparisons are strict, so 360 and -360 are left as they are. Each pass takes off
        // one turn: 1090 goes to 730, 370 and then 10. An infinite angle would never leave this
        // loop.
        while (a < -360.0f || a > 360.0f) {
            if (a < -360.0f) a += 360.0f;
            if (a > 360.0f) a -= 360.0f;
        }
        return a;
    };
    for (float a = -2000.0f; a <= 2000.0f; a += 7.25f)
        EXPECT_FLOAT_EQ(Extensions::ClampAngle(a, -1e6f, 1e6f), loop(a)) << a;
}

// The plain half height is 0.3 x tan 30 degrees = 0.1732, and the half width at aspect 2 is
// 0.3464. The expected 0.433 and 0.866 are 2.5 times those, while the depth stays at the near
// distance of 0.3.
TEST(NearClipPlanePoints, EnlargedCornersOnTheCamerasOwnAxes) {
    testing_support::TestWorld w;
    GameObject& o = GameObject::create("Cam");
    Camera& cam = o.addComponent<Camera>();
    cam.fieldOfView = 60.0f;
    cam.nearClipPlane = 0.3f;
    cam.setAspect(2.0f);
    const auto p = Extensions::NearClipPlanePoints(cam, Vector3::zero());
    EXPECT_NEAR(p.LowerRight.x, 0.866f, 5e-4f);
    EXPECT_NEAR(p.LowerRight.y, -0.433f, 5e-4f);
    EXPECT_NEAR(p.LowerRight.z, 0.3f, 5e-4f);
    EXPECT_TRUE(approxEqual(p.UpperLeft, {-0.866f, 0.433f, 0.3f}, 5e-4f));
    EXPECT_TRUE(approxEqual(p.UpperRight, {0.866f, 0.433f, 0.3f}, 5e-4f));
    EXPECT_TRUE(approxEqual(p.LowerLeft, {-0.866f, -0.433f, 0.3f}, 5e-4f));

    // Elsewhere, and turned a quarter to the right: the corners move with `pos` but keep the
    // camera's axes (right is now -z, forward +x).
    o.transform().setRotation(Quaternion::euler(0.0f, 90.0f, 0.0f));
    // The camera object still stands at the origin, so the 10 in x can come from `pos` alone. The
    // local corner (0.866, -0.433, 0.3) turns into 0.3 along x and -0.866 along z.
    const auto q = Extensions::NearClipPlanePoints(cam, {10.0f, 0.0f, 0.0f});
    EXPECT_TRUE(approxEqual(q.LowerRight, {10.3f, -0.433f, -0.866f}, 5e-4f)) << toString(q.LowerRight);
}

TEST(CameraStates, ANewStateHasTheListedValues) {
    const TPCameraState s("Aim");
    EXPECT_EQ(s.Name, "Aim");
    const float want[] = {-1, 0.35f, 1.5f, 3, 0.5f, 1.5f, 10, -40, 80, -360, 360, 1, 0.1f};
    // Paired with `want` by position: a field added here needs its value at the same index there.
    // A failure prints that index.
    const float got[] = {s.forward,   s.right,         s.defaultDistance, s.maxDistance, s.minDistance,
                         s.height,    s.smoothFollow,  s.yMinLimit,       s.yMaxLimit,   s.xMinLimit,
                         s.xMaxLimit, s.cullingHeight, s.cullingMinDist};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
    EXPECT_FALSE(s.useZoom);
    EXPECT_EQ(s.fixedAngle, Vector2(0, 0));
    EXPECT_EQ(s.cameraMode, TPCameraMode::FreeDirectional);
    game::TPCameraListData list;
    ASSERT_EQ(list.tpCameraStates.size(), 1u);
    EXPECT_EQ(list.tpCameraStates[0], TPCameraState("Default"));
}

// Every field differs from a new state's value, so one that a copy or blend misses shows up as a
// mismatch. A field added to TPCameraState needs a non-default value here too, or the tests below
// cannot notice it being skipped.
TPCameraState far() {
    TPCameraState s("Far");
    s.forward = -3;
    s.right = 1.35f;
    s.defaultDistance = 5.5f;
    s.maxDistance = 7;
    s.minDistance = 2.5f;
    s.height = 3.5f;
    s.smoothFollow = 20;
    s.yMinLimit = -60;
    s.yMaxLimit = 60;
    s.xMinLimit = -90;
    s.xMaxLimit = 90;
    s.cullingHeight = 0;
    s.cullingMinDist = 0.5f;
    s.useZoom = true;
    s.fixedAngle = {40, -20};
    s.cameraMode = TPCameraMode::FixedAngle;
    return s;
}

TEST(CameraStates, CopyTakesEveryField) {
    TPCameraState to("Near");
    Extensions::CopyState(to, far());
    EXPECT_EQ(to, far());
}

TEST(CameraStates, BlendMovesNumbersByTheClampedTimeAndTakesTheRestAtOnce) {
    const TPCameraState from = far(), start("Near");
    struct Case {
        float time, fraction;
    } cases[] = {{0, 0}, {-1, 0}, {0.25f, 0.25f}, {1, 1}, {3, 1}};
    for (const Case& c : cases) {
        // Slerp writes its result into the first argument, so each case needs a fresh copy of the
        // start.
        TPCameraState to = start;
        Extensions::Slerp(to, from, c.time);
        // At a fraction of 0.25, defaultDistance goes from 1.5 toward 5.5 and reaches 2.5. The
        // name, zoom flag and mode have no such in-between and must switch even at time 0.
        auto at = [&](float a, float b) { return a + (b - a) * c.fraction; };
        EXPECT_EQ(to.Name, "Far");
        EXPECT_TRUE(to.useZoom);
        EXPECT_EQ(to.cameraMode, TPCameraMode::FixedAngle);
        EXPECT_FLOAT_EQ(to.forward, at(start.forward, from.forward)) << c.time;
        EXPECT_FLOAT_EQ(to.right, at(start.right, from.right)) << c.time;
        EXPECT_FLOAT_EQ(to.defaultDistance, at(start.defaultDistance, from.defaultDistance));
        EXPECT_FLOAT_EQ(to.maxDistance, at(start.maxDistance, from.maxDistance));
        EXPECT_FLOAT_EQ(to.minDistance, at(start.minDistance, from.minDistance));
        EXPECT_FLOAT_EQ(to.height, at(start.height, from.height));
        EXPECT_FLOAT_EQ(to.smoothFollow, at(start.smoothFollow, from.smoothFollow));
        EXPECT_FLOAT_EQ(to.yMinLimit, at(start.yMinLimit, from.yMinLimit));
        EXPECT_FLOAT_EQ(to.yMaxLimit, at(start.yMaxLimit, from.yMaxLimit));
        EXPECT_FLOAT_EQ(to.xMinLimit, at(start.xMinLimit, from.xMinLimit));
        EXPECT_FLOAT_EQ(to.xMaxLimit, at(start.xMaxLimit, from.xMaxLimit));
        EXPECT_FLOAT_EQ(to.cullingHeight, at(start.cullingHeight, from.cullingHeight));
        EXPECT_FLOAT_EQ(to.cullingMinDist, at(start.cullingMinDist, from.cullingMinDist));
        EXPECT_FLOAT_EQ(to.fixedAngle.x, at(start.fixedAngle.x, from.fixedAngle.x));
        EXPECT_FLOAT_EQ(to.fixedAngle.y, at(start.fixedAngle.y, from.fixedAngle.y));
        if (c.fraction == 1) {
            EXPECT_EQ(to, from) << "time " << c.time << " equals a copy";
        }
    }
}

// Each result is the next blend's start, so the gap of 4 shrinks by a factor of 0.95 per call:
// after ten, about 2.395 is left and the distance is about 3.105.
TEST(CameraStates, RepeatedSmallBlendsCloseAboutFivePercentOfTheGapPerStep) {
    TPCameraState to("Near");
    const TPCameraState from = far();
    for (int i = 0; i < 10; ++i) Extensions::Slerp(to, from, 0.05f);
    EXPECT_NEAR(to.defaultDistance, 5.5f - 4.0f * std::pow(0.95f, 10.0f), 1e-4f);
}

TEST(SlerpPoint, TurnsAroundTheOriginAndFallsBackToLinearWhereTheTurnIsUndefined) {
    // A quarter turn: half way is 45 degrees, with the mean length.
    const Vector3 half = Extensions::SlerpPoint({2, 0, 0}, {0, 0, 4}, 0.5f);
    // The lengths 2 and 4 average 3, giving about (2.12, 0, 2.12). A straight blend would give (1,
    // 0, 2), so this tells the two apart.
    EXPECT_TRUE(approxEqual(half, Vector3{1, 0, 1}.normalized() * 3.0f, 1e-4f)) << toString(half);
    struct Case {
        // A zero vector has no direction to turn from or to, and opposite directions have no
        // single plane to turn in. From (2, 0, 0) to (-4, 0, 0), a quarter of the way is (0.5, 0,
        // 0).
        Vector3 a, b;
    } linear[] = {
        {{0, 0, 0}, {0, 0, 4}}, {{2, 0, 0}, {0, 0, 0}}, {{2, 0, 0}, {-4, 0, 0}}, {{0, 1, 0}, {0, -3, 0}}};
    for (const Case& c : linear) {
        const Vector3 got = Extensions::SlerpPoint(c.a, c.b, 0.25f);
        EXPECT_TRUE(approxEqual(got, Vector3::lerp(c.a, c.b, 0.25f), 1e-5f)) << toString(got);
    }
    EXPECT_TRUE(approxEqual(Extensions::SlerpPoint({2, 0, 0}, {0, 0, 4}, 7.0f), {0, 0, 4}, 1e-5f))
        << "clamped to 1";
}

}  // namespace
