// The follow camera: settling at the state's offset, walls pulling it in and the recovery, the
// pivot lowering while blocked, zoom, look input and its limits, state changes, the target lock,
// the pivot's rotation smoothing, and the instance look-up.
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/CameraWorld.h"
#include "game/camera/TPCamera.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

using namespace platform;
using camera_support::CameraWorld;
using game::TPCamera;

namespace {

constexpr float kDt = 0.02f;

class TPCameraTest : public ::testing::Test {
  protected:
    CameraWorld w;
    void SetUp() override { load(); }
    void load(const std::string& cameraFields = "target: Player, CameraStateList: states",
              const std::string& extra = "", bool run = true) {
        w.loadYaml(R"(
scene: Street
objects:
  - name: Camera
    tag: MainCamera
    position: [0, 2, -5]
    components:
      - Camera: {fieldOfView: 60}
      - TPCamera: {)" +
                   cameraFields +
                   R"(}
  - name: Player
    tag: Player
    position: [0, 0, 0]
  - name: Mark
    position: [3, 0, 10]
)" + extra);
        if (run) w.steps(1);  // start (Init) and the first physics step
    }
    TPCamera& cam() { return w.get<TPCamera>("Camera"); }
    Transform& camT() { return w.at("Camera").transform(); }
    Transform& pivot() { return cam().targetLookAt->transform(); }
    // A wall across the view behind the player, at z = `z`.
    GameObject& wall(float z) {
        GameObject& o = GameObject::create("Wall");
        o.transform().setPosition({0, 1.5f, z});
        o.addComponent<BoxCollider>().size = {20, 6, 0.2f};
        Physics::syncTransforms();
        return o;
    }
    void settle() { w.steps(400); }
    // One physics step with the lock on "Mark": the camera turns 2.5 x dt of the way toward the
    // point 1 unit above it.
    void lockStepTowardTheMark() {
        const Quaternion before = camT().rotation();
        w.steps(1);
        const Vector3 toMark = Vector3{3, 1, 10} - camT().position();
        const Quaternion want = Quaternion::slerp(before, Quaternion::lookRotation(toMark), 2.5f * kDt);
        EXPECT_TRUE(Quaternion::approxEqual(camT().rotation(), want, 1e-4f));
    }
};

TEST_F(TPCameraTest, InitTakesUpThePlayerAndTheFirstStateForAMissingName) {
    load("target: Player, CameraStateList: states", "", false);
    Time::setTimeScale(0);  // the start step without a physics step
    w.steps(1);
    TPCamera& c = cam();
    ASSERT_TRUE(c.targetLookAt);
    EXPECT_EQ(c.targetLookAt->name(), "targetLookAt");
    EXPECT_EQ(c.currentState.Name, "Default") << "\"Normal\" is not in the list: the first state";
    EXPECT_EQ(c.currentStateName, "Default");
    EXPECT_EQ(c.index, 0);
    EXPECT_FLOAT_EQ(c.currentZoom, 1.5f);
    EXPECT_FLOAT_EQ(c.desiredDistance, 1.5f);
    EXPECT_EQ(c._camera.get(), w.at("Camera").getComponent<Camera>());
    const Ray centre = c.ScreenPointToRay({640, 360, 0});
    EXPECT_TRUE(approxEqual(centre.direction, camT().forward(), 1e-4f));
}

TEST_F(TPCameraTest, SettlesAtTheStateOffsetBehindAndBesideThePivot) {
    settle();
    TPCamera& c = cam();
    EXPECT_NEAR(c.distance, 1.5f, 1e-3f);
    EXPECT_NEAR(c.targetHeight, 1.5f, 1e-3f);
    const Vector3 off = camT().position() - c.cPos;
    EXPECT_NEAR(off.x, 0.4955f, 2e-3f);
    EXPECT_NEAR(off.y, 0.0f, 1e-4f);
    EXPECT_NEAR(off.z, -1.4157f, 2e-3f);
    EXPECT_TRUE(approxEqual(c.cPos, {0, 1.5f, 0}, 1e-3f)) << toString(c.cPos);
    // The view runs parallel to the pivot's forward axis.
    EXPECT_TRUE(approxEqual(camT().forward(), {0, 0, 1}, 1e-4f)) << toString(camT().forward());

    // The player walks on: the smoothed point follows by smoothFollow x dt of the way per step.
    w.at("Player").transform().setPosition({0, 0, 4});
    const Vector3 before = c.currentTargetPos;
    w.steps(1);
    const Vector3 want = game::Extensions::SlerpPoint(before, {0, 0, 4}, 10 * kDt);
    EXPECT_TRUE(approxEqual(c.currentTargetPos, want, 1e-5f));
    settle();
    EXPECT_NEAR(camT().position().z, 4 - 1.4157f, 2e-3f);
}

TEST_F(TPCameraTest, TheMovementIsAnOperationByName) {
    settle();
    TPCamera& c = cam();
    c.distance = 1.0f;
    w.at("Camera").sendMessage("CameraMovement");  // between frames: dt still reads the step's 0.02
    EXPECT_NEAR(c.distance, 1.0f + 0.5f * 2 * kDt, 1e-5f) << "one step of the recovery";
}

TEST_F(TPCameraTest, AWallPullsTheCameraInAndItRecoversByTwoDtPerStep) {
    settle();
    TPCamera& c = cam();
    GameObject& blocker = wall(-1.0f);
    w.steps(1);
    EXPECT_LT(c.distance, 1.2f);
    EXPECT_GT(c.distance, 0.9f);
    EXPECT_FLOAT_EQ(c.distance, c.desiredDistance) << "pulled in to the nearest hit in the same step";
    EXPECT_NEAR(c.oldDistance, 1.5f, 1e-4f) << "the last clear distance is kept";
    const auto corners = game::Extensions::NearClipPlanePoints(*c._camera, camT().position());
    EXPECT_TRUE(c.CheckCullingRayCast(c.cPos, corners, 3.0f, 1));
    EXPECT_FALSE(c.CheckCullingRayCast(c.cPos, corners, 3.0f, 2)) << "the wall's layer is not in the mask";
    w.steps(5);
    const float blocked = c.distance;
    EXPECT_LE(blocked, 1.2f);

    destroy(blocker);
    w.steps(1);
    float d = c.distance;
    for (int i = 0; i < 20; ++i) {
        w.steps(1);
        const float want = d + (1.5f - d) * 2 * kDt;
        EXPECT_NEAR(c.distance, want, 1e-5f) << "step " << i;
        EXPECT_FLOAT_EQ(c.desiredDistance, c.distance);
        EXPECT_FLOAT_EQ(c.oldDistance, c.distance);
        d = c.distance;
    }
}

TEST_F(TPCameraTest, AWallPresentFromTheFirstStepPullsTheCameraInNotOntoThePlayer) {
    load("target: Player, CameraStateList: states, distance: 1.5", R"(
  - name: Wall
    position: [0, 1.5, -1]
    components: [BoxCollider: {size: [20, 6, 0.2]}]
)");
    // The camera started at (0, 2, -5): the first step's rays from the pivot toward it cross the wall.
    EXPECT_GT(cam().distance, 0.5f);
    EXPECT_LT(cam().distance, 1.5f);
}

TEST_F(TPCameraTest, WhileBlockedThePivotSinksTowardTheCullingHeight) {
    settle();
    TPCamera& c = cam();
    wall(-1.0f);
    // distance (set before the step, short enough that the first test misses) -> pivot height.
    struct Case {
        float distance, height;
    } cases[] = {
        {1.1f, 1.0f + 0.5f * 0.8f},  // (1.1 - 0.2 - 0.1) / (1.1 - 0.1) of the way stays
        {0.25f, 1.0f},               // within 0.2 of cullingMinDist: lowered outright
        {0.3f, 1.0f},                // exactly 0.2 beyond it
        {0.1f, 1.0f},                // at cullingMinDist (the fraction would divide by zero)
        {0.05f, 1.0f},               // inside it (the fraction would exceed 1)
    };
    for (const auto& k : cases) {
        c.distance = c.desiredDistance = k.distance;
        c.targetHeight = 1.5f;
        camT().setPosition(c.cPos);  // the first test's rays start and end near the pivot
        w.steps(1);
        EXPECT_NEAR(c.targetHeight, k.height, 1e-4f) << "distance " << k.distance;
        EXPECT_TRUE(approxEqual(c.cPos, c.currentTargetPos + Vector3{0, c.targetHeight, 0}, 1e-5f));
    }
}

TEST_F(TPCameraTest, ZoomStaysWithinTheRequestedStatesLimitsOnlyWithUseZoom) {
    TPCamera& c = cam();
    settle();
    c.Zoom(-1);  // Default has no zoom: the distance stays at the state's
    w.steps(50);
    EXPECT_NEAR(c.distance, 1.5f, 1e-3f);
    EXPECT_FLOAT_EQ(c.currentZoom, c.distance);

    c.ChangeState("Aim", false);
    EXPECT_FLOAT_EQ(c.currentZoom, 1.0f);
    c.Zoom(-1);
    EXPECT_FLOAT_EQ(c.currentZoom, 11.0f);
    w.steps(1);
    EXPECT_FLOAT_EQ(c.currentZoom, 2.0f) << "clamped to the state's maxDistance";
    w.steps(400);
    EXPECT_NEAR(c.distance, 2.0f, 1e-3f);
    c.Zoom(0.5f);
    w.steps(1);
    EXPECT_FLOAT_EQ(c.currentZoom, 0.8f) << "clamped to minDistance";
}

TEST_F(TPCameraTest, StateChangesResetTheZoomUnlessTheNameIsTheActiveOne) {
    TPCamera& c = cam();
    c.ChangeState("Aim", false);
    c.currentZoom = 1.7f;
    c.ChangeState("Aim", true);
    EXPECT_FLOAT_EQ(c.currentZoom, 1.7f) << "same state: nothing changes";
    c.ChangeState("Nowhere", true);
    EXPECT_FLOAT_EQ(c.currentZoom, 1.5f) << "a missing name takes the first state";
    EXPECT_EQ(c.currentStateName, "Default");
    EXPECT_EQ(c.lerpState.Name, "Default");
    EXPECT_EQ(c.currentState.Name, "Aim") << "smoothed: the working state blends in the physics step";
    EXPECT_EQ(c.index, 0);
    w.steps(1);
    EXPECT_EQ(c.currentState.Name, "Default");
    EXPECT_NEAR(c.currentState.right, 0.5f + (0.35f - 0.5f) * 0.05f, 1e-6f);
    c.ChangeState("CrouchAim", false);
    EXPECT_EQ(c.index, 3);
    EXPECT_EQ(c.currentState, c.lerpState);
}

TEST_F(TPCameraTest, LookInputTurnsWithinTheStateLimits) {
    TPCamera& c = cam();
    c.RotateCamera(2, 1);
    EXPECT_FLOAT_EQ(c.mouseX, 6.0f);
    EXPECT_FLOAT_EQ(c.mouseY, -3.0f);
    c.RotateCamera(0, -100);
    EXPECT_FLOAT_EQ(c.mouseY, 80.0f) << "stops at yMaxLimit";
    c.RotateCamera(0, 100);
    EXPECT_FLOAT_EQ(c.mouseY, -40.0f) << "stops at yMinLimit";
    c.mouseX = 367;
    c.RotateCamera(1, 0);
    EXPECT_FLOAT_EQ(c.mouseX, 10.0f) << "370 wraps to 10";

    c.xMouseSensitivity = 0.5f;
    c.RotateCamera(2, 0);
    EXPECT_FLOAT_EQ(c.mouseX, 11.0f);
}

TEST_F(TPCameraTest, FixedAngleIgnoresLookInput) {
    TPCamera& c = cam();
    c.ChangeState("Fixed", false);
    c.RotateCamera(5, 5);
    EXPECT_FLOAT_EQ(c.mouseX, 30.0f);
    EXPECT_FLOAT_EQ(c.mouseY, -20.0f) << "the pitch is the negated fixedAngle.y";
}

TEST_F(TPCameraTest, ALockedCameraTakesTheFollowedRootsAnglesUnclamped) {
    TPCamera& c = cam();
    w.at("Player").transform().setLocalEulerAngles({0, 300, 0});
    c.lockCamera = true;
    c.RotateCamera(3, 3);
    EXPECT_NEAR(c.mouseX, 300.0f, 1e-3f);
    EXPECT_NEAR(c.mouseY, 0.0f, 1e-3f);
}

TEST_F(TPCameraTest, ThePivotTurnsBySmoothCameraRotationTimesDtTimesFifteen) {
    TPCamera& c = cam();
    settle();
    c.smoothCameraRotation = 1;  // 1 x 0.02 x 15 = 0.3 of the way per step
    c.mouseX = 90;
    w.steps(1);
    EXPECT_NEAR(pivot().eulerAngles().y, 27.0f, 1e-2f);
    c.smoothCameraRotation = 12;  // the default turns it all the way in one step
    w.steps(1);
    EXPECT_NEAR(pivot().eulerAngles().y, 90.0f, 1e-2f);
    c.mouseY = 20;
    w.steps(1);
    EXPECT_NEAR(pivot().eulerAngles().x, 20.0f, 1e-2f);
    EXPECT_NEAR(pivot().eulerAngles().z, 0.0f, 1e-2f);
}

TEST_F(TPCameraTest, TheTargetLockTurnsTheCameraGraduallyAndItsEndReturnsTheShoulderView) {
    TPCamera& c = cam();
    settle();
    c.lockTarget = w.at("Mark");
    lockStepTowardTheMark();
    w.steps(300);
    EXPECT_TRUE(approxEqual(camT().forward(), (Vector3{3, 1, 10} - camT().position()).normalized(), 1e-3f));

    c.lockTarget.reset();
    w.steps(1);
    EXPECT_TRUE(approxEqual(camT().forward(), {0, 0, 1}, 1e-4f)) << toString(camT().forward());
}

TEST_F(TPCameraTest, ARemovedLockTargetCountsAsNone) {
    TPCamera& c = cam();
    settle();
    c.lockTarget = w.at("Mark");
    w.steps(30);
    destroy(w.at("Mark"));
    w.steps(2);  // removed at the end of the first
    EXPECT_TRUE(approxEqual(camT().forward(), {0, 0, 1}, 1e-4f)) << toString(camT().forward());
}

TEST_F(TPCameraTest, ASwitchedOffLockTargetIsStillAimedAt) {
    TPCamera& c = cam();
    settle();
    w.at("Mark").setActive(false);
    c.lockTarget = w.at("Mark");
    lockStepTowardTheMark();
}

TEST_F(TPCameraTest, AVerticalOrZeroLookDirectionKeepsTheRotation) {
    TPCamera& c = cam();
    settle();
    const Quaternion before = camT().rotation();
    GameObject& below = GameObject::create("Below");
    below.transform().setPosition(camT().position() - Vector3{0, 1, 0});  // straight at the camera
    c.lockTarget = below;
    w.steps(1);
    EXPECT_TRUE(Quaternion::approxEqual(camT().rotation(), before, 1e-6f));
    below.transform().setPosition(camT().position() - Vector3{0, 6, 0});  // straight down
    w.steps(1);
    EXPECT_TRUE(Quaternion::approxEqual(camT().rotation(), before, 1e-6f));
    EXPECT_TRUE(std::isfinite(camT().rotation().w));
}

TEST_F(TPCameraTest, WithoutATargetTheCameraSaysSoAndStays) {
    load("CameraStateList: states");
    EXPECT_TRUE(w.logged("Please assign the Player"));
    EXPECT_FALSE(cam().targetLookAt);
    w.steps(20);
    EXPECT_TRUE(approxEqual(camT().position(), {0, 2, -5}, 1e-6f));
}

TEST_F(TPCameraTest, WithoutStatesTheWorkingStateStillExists) {
    load("target: Player");
    TPCamera& c = cam();
    EXPECT_EQ(c.index, -1);
    EXPECT_EQ(c.currentState.Name, "Null");
    EXPECT_EQ(c.currentStateName, "Null");
    c.ChangeState("Aim", true);
    EXPECT_EQ(c.lerpState, c.currentState) << "nothing chosen: the blend target is the working state";
    settle();
    EXPECT_NEAR(c.distance, 1.5f, 1e-3f) << "the working state's own values";
}

TEST_F(TPCameraTest, ADesignerSetWorkingStateWithTheStartNameStaysAsItIs) {
    // Init asks for "Normal": the working state already has that name, so no state is chosen and
    // the blend target is the working state itself.
    load("target: Player, CameraStateList: states, currentState: {Name: Normal, defaultDistance: 2.5}");
    TPCamera& c = cam();
    EXPECT_EQ(c.index, 0);
    settle();
    EXPECT_EQ(c.currentState.Name, "Normal");
    EXPECT_EQ(c.lerpState, c.currentState);
    EXPECT_NEAR(c.distance, 2.5f, 1e-3f);
}

TEST_F(TPCameraTest, ANamelessStateIsAStateOfTheList) {
    load("target: Player, CameraStateList: unnamed");
    TPCamera& c = cam();
    EXPECT_EQ(c.currentStateName, "Aim");
    c.ChangeState("", false);
    EXPECT_EQ(c.index, 1);
    EXPECT_FLOAT_EQ(c.currentZoom, 2.5f);
}

TEST_F(TPCameraTest, TheInstanceIsTheScenesCameraAndGoesWithItsScene) {
    TPCamera::_instance.reset();
    EXPECT_EQ(TPCamera::instance(), &cam());
    EXPECT_EQ(TPCamera::_instance.get(), &cam());
    ASSERT_FALSE(w->loadSceneNow("Other"));
    EXPECT_EQ(TPCamera::instance(), nullptr) << "the old scene's camera counts as unset";
}

}  // namespace
