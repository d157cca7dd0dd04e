// Cameras: which one is the main camera, and the exact mapping between the world and the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Compares axis by axis, so eps bounds each component rather than the distance between the points.
// A failure is reported at these lines, which is why callers with tables wrap their cases in
// SCOPED_TRACE.
void expectNear(Vector3 seen, Vector3 want, float eps = 1e-3f) {
    EXPECT_NEAR(seen.x, want.x, eps);
    EXPECT_NEAR(seen.y, want.y, eps);
    EXPECT_NEAR(seen.z, want.z, eps);
}

TEST(CameraMain, IsTheFirstSwitchedOnCameraOnAnActiveObjectTaggedMainCamera) {
    TestWorld w;
    w.loadYaml(R"(
scene: T
objects:
  - name: Off
    tag: MainCamera
    components: [Camera: {enabled: false}]
  - name: Untagged
    components: [Camera: {}]
  - name: Inactive
    tag: MainCamera
    active: false
    components: [Camera: {}]
  - name: First
    tag: MainCamera
    components: [Camera: {}]
  - name: Second
    tag: MainCamera
    components: [Camera: {}]
)");
    // Looks the camera up again on each use. The path must also reach inactive objects and
    // switched-off components, since the steps below switch both back on through it.
    auto cam = [&](const char* path) { return w->resolvePath(path)->getComponent<Camera>(); };
    EXPECT_EQ(Camera::main(), cam("First"));
    cam("First")->setEnabled(false);
    EXPECT_EQ(Camera::main(), cam("Second"));
    w->resolvePath("Inactive")->setActive(true);  // created earlier than Second
    EXPECT_EQ(Camera::main(), cam("Inactive"));
    // Off is the first object in the scene, so it wins over Inactive although it was switched on
    // last: the order of the objects decides, not the order of switching on.
    cam("Off")->setEnabled(true);
    EXPECT_EQ(Camera::main(), cam("Off"));
    // The camera on Off stays enabled; losing the tag alone is enough to hand the role to
    // Inactive, the next in order.
    w->resolvePath("Off")->setTag("Untagged");
    EXPECT_EQ(Camera::main(), cam("Inactive"));
    // First has been disabled since the second step and Off is no longer tagged, so with these two
    // inactive none of the five objects qualifies.
    for (const char* p : {"Inactive", "Second"}) w->resolvePath(p)->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// The main camera is asked many times a frame and its answer kept: every change that can make
// another camera the main one, or none, is seen on the very next ask.
struct MainCameraChange {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing and must reach the
    // scene through the world they are given.
    void (*change)(engine::World& w);
    const char* expected;  // path of the main camera after the change, or nullptr for none
};

GameObject* at(engine::World& w, const char* path) {
    return w.resolvePath(path);
}

// Each row starts from the scene in the test below: Early has a camera but no tag, Rig/Main is the
// main camera and Later is the next tagged one. So "Later" is the answer whenever Main drops out,
// and "Early" once it gets the tag.
const MainCameraChange kMainCameraChanges[] = {
    {"its object retagged", [](engine::World& w) { at(w, "Rig/Main")->setTag("Untagged"); }, "Later"},
    {"an earlier one retagged", [](engine::World& w) { at(w, "Early")->setTag("MainCamera"); }, "Early"},
    {"its parent switched off", [](engine::World& w) { at(w, "Rig")->setActive(false); }, "Later"},
    {"it switched off",
     [](engine::World& w) { at(w, "Rig/Main")->getComponent<Camera>()->setEnabled(false); }, "Later"},
    {"its object gone at the end of a frame",
     [](engine::World& w) {
         // Destroying Rig takes its child Main with it. The frame that follows lets the removal
         // happen before the main camera is asked for again.
         destroy(*at(w, "Rig"));
         w.frame(1.0f / 60.0f);
     },
     "Later"},
    {"the camera component gone",
     [](engine::World& w) {
         // Only the component goes: Rig/Main stays in the scene, active and tagged, and must no
         // longer count.
         destroy(*at(w, "Rig/Main")->getComponent<Camera>());
         w.frame(1.0f / 60.0f);
     },
     "Later"},
    {"its object moved under a switched-off parent",
     [](engine::World& w) { at(w, "Rig/Main")->transform().setParent(&at(w, "Off")->transform()); }, "Later"},
    {"every tagged camera gone",
     [](engine::World& w) {
         destroy(*at(w, "Rig"));
         destroy(*at(w, "Later"));
         w.frame(1.0f / 60.0f);
     },
     nullptr},
    {"a camera added to a tagged object that had none",
     [](engine::World& w) {
         // Leaves Later active and tagged but without a camera, so the component added at the end
         // is the one thing missing.
         destroy(*at(w, "Rig"));
         destroy(*at(w, "Later")->getComponent<Camera>());
         w.frame(1.0f / 60.0f);
         EXPECT_EQ(Camera::main(), nullptr);  // kept until the next change
         // The ask just above makes "none" the kept answer. Adding the camera has to replace that
         // answer too, not only one that names a camera.
         at(w, "Later")->addComponent<Camera>();
     },
     "Later"},
    {"a new scene",
     [](engine::World& w) {
         // The load returns an error if it fails, so false means the scene was taken.
         EXPECT_FALSE(
             w.loadSceneDocument(engine::yaml::parse("scene: U\nobjects:\n  - {name: Plain}\n", "u.yaml")));
     },
     nullptr},
};

TEST(CameraMain, AChangeIsSeenOnTheNextAsk) {
    for (const MainCameraChange& c : kMainCameraChanges) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        w.loadYaml(R"(
scene: T
objects:
  - name: Early
    components: [Camera: {}]
  - name: Rig
    children:
      - name: Main
        tag: MainCamera
        components: [Camera: {}]
  - name: Off
    active: false
  - name: Later
    tag: MainCamera
    components: [Camera: {}]
)");
        // Besides checking the start, this ask fills the kept answer before the change. Without it
        // the ask after the change would be the first one and could not show a stale result.
        ASSERT_EQ(Camera::main(), at(w.world(), "Rig/Main")->getComponent<Camera>());
        c.change(w.world());
        // Looked up after the change, because a row may have created the expected camera only
        // then.
        Camera* expected = c.expected ? at(w.world(), c.expected)->getComponent<Camera>() : nullptr;
        EXPECT_EQ(Camera::main(), expected);
    }
}

TEST(CameraMain, ANewWorldIsAskedAfresh) {
    // Held by pointer so that the first world can be destroyed before the second one is built.
    auto first = std::make_unique<TestWorld>();
    first->loadYaml("scene: A\nobjects:\n  - {name: Cam, tag: MainCamera, components: [Camera: {}]}\n");
    ASSERT_NE(Camera::main(), nullptr);
    first.reset();
    EXPECT_EQ(Camera::main(), nullptr);  // no world
    TestWorld second;                    // may sit where the first one did
    // Scene B has no camera at all, so anything but null here would be an answer left over from
    // the first world.
    second.loadYaml("scene: B\nobjects:\n  - {name: Plain}\n");
    EXPECT_EQ(Camera::main(), nullptr);
}

class CameraMath : public ::testing::Test {
  protected:
    TestWorld w;  // 1280x720: aspect 16/9
    // Adds a new camera object to the fixture's world on every call; the world owns it, so the
    // reference is good for the length of the test. fovOrSize is the full vertical angle in
    // degrees for a perspective camera, and half the height of the view in world units for an
    // orthographic one.
    Camera& make(Vector3 position, Vector3 euler, bool ortho, float fovOrSize) {
        GameObject& o = GameObject::create("Cam");
        o.transform().setPosition(position);
        o.transform().setRotation(Quaternion::euler(euler));
        Camera& c = o.addComponent<Camera>();
        c.orthographic = ortho;
        if (ortho)
            c.orthographicSize = fovOrSize;
        else
            c.fieldOfView = fovOrSize;
        return c;
    }
};

TEST_F(CameraMath, DefaultsAndAspectFromTheScreen) {
    Camera& c = GameObject::create("C").addComponent<Camera>();
    EXPECT_EQ(c.fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(c.nearClipPlane, 0.3f);
    EXPECT_FALSE(c.orthographic);
    EXPECT_FLOAT_EQ(c.aspect(), 1280.0f / 720.0f);
    // A set aspect overrides the one taken from the screen until resetAspect gives it back.
    c.setAspect(2.0f);
    EXPECT_EQ(c.aspect(), 2.0f);
    c.resetAspect();
    EXPECT_FLOAT_EQ(c.aspect(), 1280.0f / 720.0f);
}

// Worked by hand: a 90 degree view (tan 45 = 1) is as high as the depth and 16/9 of it wide.
TEST_F(CameraMath, WorldToScreenMatchesHandComputedPoints) {
    // The z of a screen point is the depth along the camera's forward axis in world units, not a
    // pixel value; it is negative behind the camera.
    struct Case {
        const char* name;
        Vector3 position, euler;
        bool ortho;
        float fovOrSize;
        Vector3 world, screen;
    };
    // The screen centre is (640, 360). At 90 degrees and depth 10 the half height is 10 units for
    // 360 px, or 36 px a unit, so x = 10 gives 640 + 360 = 1000. In "turned" the point is 10 ahead
    // and 5 to the right: 640 + 5 * 36 = 820. An orthographic size of 5 gives 360 / 5 = 72 px a
    // unit at any depth, so x = 80/9 gives 640 + 640 = 1280. A negative size flips both offsets:
    // -320 and -180 px become +320 and +180.
    const Case cases[] = {
        {"centre", {0, 0, 0}, {0, 0, 0}, false, 90, {0, 0, 10}, {640, 360, 10}},
        {"right", {0, 0, 0}, {0, 0, 0}, false, 90, {10, 0, 10}, {1000, 360, 10}},
        {"up", {0, 0, 0}, {0, 0, 0}, false, 90, {0, 5, 10}, {640, 540, 10}},
        {"top-right corner", {0, 0, 0}, {0, 0, 0}, false, 90, {16, 9, 9}, {1280, 720, 9}},
        {"60 degrees",
         {0, 0, 0},
         {0, 0, 0},
         false,
         60,
         {0, std::tan(3.14159265f / 6.0f) * 4, 4},
         {640, 720, 4}},
        // Yaw 90: looking along +X, its right is -Z.
        {"turned", {1, 2, 3}, {0, 90, 0}, false, 90, {11, 2, -2}, {820, 360, 10}},
        {"behind", {0, 0, 0}, {0, 0, 0}, false, 90, {0, 0, -5}, {640, 360, -5}},
        {"at the camera", {1, 2, 3}, {0, 90, 0}, false, 60, {1, 2, 3}, {640, 360, 0}},
        {"ortho centre", {0, 0, 0}, {0, 0, 0}, true, 5, {0, 0, 4}, {640, 360, 4}},
        {"ortho corner", {0, 0, 0}, {0, 0, 0}, true, 5, {80.0f / 9.0f, 5, 7}, {1280, 720, 7}},
        {"ortho quarter", {0, 0, 0}, {0, 0, 0}, true, 5, {-40.0f / 9.0f, -2.5f, 1}, {320, 180, 1}},
        {"ortho negative size: turned half round",
         {0, 0, 0},
         {0, 0, 0},
         true,
         -5,
         {-40.0f / 9.0f, -2.5f, 1},
         {960, 540, 1}},
        // Pitch 90 looks straight down; the camera's up is then world +Z.
        {"ortho down", {0, 10, 0}, {90, 0, 0}, true, 5, {0, 0, 5}, {640, 720, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cameras of earlier cases stay in the world; they do not matter, as the mapping is asked
        // of this camera and not of the main one.
        Camera& cam = make(c.position, c.euler, c.ortho, c.fovOrSize);
        expectNear(cam.worldToScreenPoint(c.world), c.screen);
        // The same row read backwards: the depth in screen.z picks the one point along the pixel's
        // line, even at depth 0, where it must be the camera's own position.
        expectNear(cam.screenToWorldPoint(c.screen), c.world);
    }
}

TEST_F(CameraMath, ScreenRaysStartOnTheNearPlane) {
    Camera& p = make({0, 0, 0}, {0, 0, 0}, false, 90);
    Ray centre = p.screenPointToRay(Vector2{640, 360});
    expectNear(centre.origin, {0, 0, 0.3f});
    expectNear(centre.direction, {0, 0, 1});
    Ray corner = p.screenPointToRay(Vector3{1280, 720, 55});  // z does not matter
    // At depth 1 the corner of a 90 degree view is 16/9 to the right and 1 up.
    expectNear(corner.direction, Vector3{16.0f / 9.0f, 1, 1}.normalized());
    // The origin is 0.3 deep, not 0.3 along the ray: the unnormalized corner vector times 0.3 is
    // about (0.533, 0.3, 0.3).
    expectNear(corner.origin, Vector3{16.0f / 9.0f, 1, 1} * 0.3f);

    Camera& o = make({0, 0, -10}, {0, 0, 0}, true, 5);
    Ray r = o.screenPointToRay(Vector2{1280, 720});
    // An orthographic ray starts at the pixel's own place on the near plane, z = -10 + 0.3 = -9.7,
    // and runs parallel to the view, so only its origin depends on the pixel.
    expectNear(r.origin, {80.0f / 9.0f, 5, -9.7f});
    expectNear(r.direction, {0, 0, 1});
}

// Whatever the pose and mode, a point's screen position leads back to it: the ray through it
// passes through the point, and the screen point with its depth gives the point back.
TEST_F(CameraMath, ScreenPointsAndRaysRoundTrip) {
    struct Pose {
        Vector3 position, euler;
        bool ortho;
        float fovOrSize;
    };
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, false, 60},       {{3, 4, -5}, {20, 35, 0}, false, 60},
        {{-2, 8, 1}, {-40, 200, 10}, false, 40}, {{0, 0, 0}, {0, 0, 0}, true, 5},
        {{5, 1, 2}, {30, -60, 15}, true, 12},
    };
    // Given in the camera's own axes. Every z is beyond the near plane at 0.3, so each point lies
    // ahead of its ray's origin. The last offset is below the edge of a 60 degree view, whose half
    // height at depth 2 is about 1.15, so the mapping is also held to account off the screen.
    const Vector3 offsets[] = {{0, 0, 5}, {1, 2, 7}, {-3, 1, 20}, {0.5f, -1.5f, 2}};
    for (const Pose& pose : poses) {
        Camera& cam = make(pose.position, pose.euler, pose.ortho, pose.fovOrSize);
        for (Vector3 off : offsets) {
            // Turning the offset and then adding the position puts it in front of the camera,
            // which makes off.z the expected depth.
            const Vector3 world = cam.transform().position() + cam.transform().rotation() * off;
            SCOPED_TRACE(testing::Message()
                         << "pose " << &pose - poses << " offset " << off.x << "," << off.y);
            const Vector3 screen = cam.worldToScreenPoint(world);
            EXPECT_NEAR(screen.z, off.z, 1e-3f);
            expectNear(cam.screenToWorldPoint(screen), world, 2e-3f);
            const Ray ray = cam.screenPointToRay(screen);
            const Vector3 toPoint = world - ray.origin;
            // The direction has length 1, so this is the distance along the ray to the spot
            // nearest the point; what is left after taking it away is how far the ray misses.
            const float along = Vector3::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.0f);
            EXPECT_NEAR((toPoint - ray.direction * along).magnitude(), 0.0f, 2e-3f);
            // Measured along forward and not along the ray, since for a slanted ray the distance
            // from the camera is longer than the near distance.
            EXPECT_NEAR(Vector3::dot(ray.origin - cam.transform().position(), cam.transform().forward()),
                        cam.nearClipPlane, 1e-4f);
        }
    }
}

TEST(CameraContent, RefusesViewsThatCannotBeDrawn) {
    // A view 0 degrees high shows nothing, and one of 180 degrees has no finite height at any
    // depth, as tan 90 has none. NaN needs its own row because every ordered comparison with it is
    // false, so a simple range check can let it through.
    for (const char* fields :
         {"{fieldOfView: 0}", "{fieldOfView: 180}", "{nearClipPlane: 0}",
          "{nearClipPlane: 5, farClipPlane: 4}", "{orthographicSize: 0}", "{orthographicSize: .nan}"}) {
        SCOPED_TRACE(fields);
        TestWorld w;
        // tryLoadYaml hands the error back instead of failing the test, and the fields are spliced
        // in as the Camera's own map.
        auto err = w.tryLoadYaml(std::string("scene: T\nobjects:\n  - name: C\n    components: [Camera: ") +
                                 fields + "]\n");
        EXPECT_TRUE(err.has_value());
    }
    // Only a size of exactly 0 or NaN was refused above; the sign is free, and the mapping test
    // shows that it turns the picture half round.
    TestWorld w;
    EXPECT_FALSE(
        w.tryLoadYaml("scene: T\nobjects:\n  - name: C\n    components: [Camera: {orthographic: true, "
                      "orthographicSize: -600}]\n"))
        << "a map camera may keep its zoom below 0";
}

}  // namespace
