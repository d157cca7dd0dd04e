// Ray casts: the nearest collider, layers and triggers, misses, every hit in order, and the shapes.
#include <gtest/gtest.h>

#include "PhysicsSupport.h"

using namespace physics_test;
using testing_support::TestWorld;

namespace {

// Along +Z from the origin: a trigger at 3, a box on the "Ignore Raycast" layer at 4, a box at 5 and
// a box on layer 8 at 10 (all unit boxes).
struct Lane {
    // As a member the world is built before the constructor body creates objects in it, and it
    // lives as long as the lane does.
    TestWorld w;
    Lane() {
        registerTypes();
        box("Trigger", {0, 0, 3}, {1, 1, 1}, true);
        box("Ignored", {0, 0, 4}).setLayer(kIgnoreRaycastLayer);
        box("Near", {0, 0, 5});
        box("Far", {0, 0, 10}).setLayer(8);
    }
    // A miss becomes the word "nothing", so hits and misses can be stated in the same table
    // column, and the collider is read only when there is a hit.
    static std::string name(const std::optional<RaycastHit>& h) {
        return h ? h->collider->gameObject().name() : "nothing";
    }
};

}  // namespace

TEST(PhysicsRaycast, MasksTriggersAndDistancesPickTheHit) {
    Lane lane;
    const Vector3 o{0, 0, 0}, fwd{0, 0, 1};
    struct Case {
        const char* what;
        Vector3 origin;
        Vector3 dir;
        float max;
        uint32_t mask;
        QueryTriggers triggers;
        const char* hit;
        // Rows that expect "nothing" hold a filler 0 here, because the loop moves on before it
        // compares distances.
        float distance;
    };
    // A unit box is met half a unit before its centre, so along +Z the faces lie at 2.5, 3.5, 4.5
    // and 9.5, and each row's mask, trigger setting and length decide which one comes first. The
    // length limit is inclusive: 4.5 reaches Near, 4.4 does not. A ray that starts inside Near at
    // z = 5 passes out of it and meets Far after 9.5 - 5 = 4.5.
    const Case cases[] = {
        {"default: skips the trigger and layer 2", o, fwd, kInfinity, kDefaultRaycastLayers,
         QueryTriggers::Ignore, "Near", 4.5f},
        {"triggers included", o, fwd, kInfinity, kDefaultRaycastLayers, QueryTriggers::Collide, "Trigger",
         2.5f},
        {"every layer", o, fwd, kInfinity, kAllLayers, QueryTriggers::Ignore, "Ignored", 3.5f},
        {"only layer 8", o, fwd, kInfinity, Physics::layerBit(8), QueryTriggers::Ignore, "Far", 9.5f},
        {"too short", o, fwd, 4.4f, kDefaultRaycastLayers, QueryTriggers::Ignore, "nothing", 0},
        {"just long enough", o, fwd, 4.5f, kDefaultRaycastLayers, QueryTriggers::Ignore, "Near", 4.5f},
        {"the other way", o, {0, 0, -1}, kInfinity, kAllLayers, QueryTriggers::Collide, "nothing", 0},
        {"a direction of any length",
         o,
         {0, 0, 7},
         kInfinity,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Near",
         4.5f},
        {"zero direction", o, {0, 0, 0}, kInfinity, kAllLayers, QueryTriggers::Collide, "nothing", 0},
        {"starting on the face",
         {0, 0, 4.5f},
         fwd,
         kInfinity,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Near",
         0.0f},
        {"starting inside",
         {0, 0, 5},
         fwd,
         kInfinity,
         kDefaultRaycastLayers,
         QueryTriggers::Ignore,
         "Far",
         4.5f},
        {"an empty mask", o, fwd, kInfinity, 0u, QueryTriggers::Collide, "nothing", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto h = Physics::raycast(k.origin, k.dir, k.max, k.mask, k.triggers);
        EXPECT_EQ(Lane::name(h), k.hit);
        if (!h) continue;
        EXPECT_NEAR(h->distance, k.distance, 1e-4f);
        // This holds because every row that hits points along +Z. The row with direction {0, 0, 7}
        // still expects 4.5, so distance counts world units and not multiples of the direction's
        // length.
        EXPECT_NEAR(h->point.z, k.origin.z + k.distance, 1e-4f);
        // The face normal points back at the ray, also for the row that starts on the face and has
        // distance 0.
        EXPECT_NEAR(h->normal.z, -1.0f, 1e-5f);
    }
}

TEST(PhysicsRaycast, AMissIsNotAHitAtDistanceZero) {
    Lane lane;
    RaycastHit hit;
    // A non-zero start value, so that the zero distance read after the second cast must have been
    // written by a cast.
    hit.distance = 7;
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 1, 0}, hit));
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.point, Vector3::zero());  // the empty record
    // The origin lies exactly on Near's front face, so this real hit has distance 0. Callers must
    // therefore tell a hit from a miss by the return value or the collider, not by the distance.
    EXPECT_TRUE(Physics::raycast({0, 0, 4.5f}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_TRUE(hit.collider);
}

TEST(PhysicsRaycast, AllHitsComeNearestFirst) {
    Lane lane;
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::string s;
        // The space goes in only between names, so an empty list gives an empty string.
        for (const auto& h : hits) s += (s.empty() ? "" : " ") + h.collider->gameObject().name();
        return s;
    };
    EXPECT_EQ(names(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, QueryTriggers::Collide)),
              "Trigger Ignored Near Far");
    EXPECT_EQ(names(Physics::raycastAll({0, 0, 0}, {0, 0, 1})), "Near Far");
    // The limit of 6 keeps Near, met at 4.5, and cuts off Far, met at 9.5.
    EXPECT_EQ(names(Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 6.0f)), "Near");
    // Seen from z = 20 the back faces are met at 10.5, 5.5 and 4.5, so the order is reversed with
    // distances 9.5, 14.5 and 15.5. The trigger is left out because the call doesn't ask for
    // triggers.
    EXPECT_EQ(names(Physics::raycastAll({0, 0, 20}, {0, 0, -1}, kInfinity, kAllLayers)), "Far Near Ignored");
    EXPECT_TRUE(Physics::raycastAll({0, 0, 0}, {1, 0, 0}).empty());
    auto all = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, QueryTriggers::Collide);
    // Strict order can be demanded because the four entry distances in the lane all differ.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance);
}

// No frame runs between a switch and the cast after it, so queries must honour the enabled and
// active state at once instead of waiting for the next step.
TEST(PhysicsRaycast, SwitchedOffCollidersAndInactiveObjectsAreNotHit) {
    Lane lane;
    GameObject* near = find("Near");
    near->getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(Lane::name(Physics::raycast({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers)), "Ignored");
    find("Ignored")->setActive(false);
    // With Ignored inactive as well, only Far is left among the non-triggers. This is the cast
    // that shows Near's disabled collider being passed over, since Ignored stands in front of Near
    // in the cast before.
    EXPECT_EQ(Lane::name(Physics::raycast({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers)), "Far");
    near->getComponent<BoxCollider>()->setEnabled(true);
    EXPECT_EQ(Lane::name(Physics::raycast({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers)), "Near");
}

// The shapes stand at least 10 apart in x, apart from the sphere and the ground, so each ray meets
// just the one it is meant for. A new shape needs a lane of its own.
TEST(PhysicsRaycast, EveryShapeIsHitAtItsSurface) {
    TestWorld w;
    registerTypes();
    GameObject& s = GameObject::create("Sphere");
    s.transform().setPosition({0, 0, 10});
    s.addComponent<SphereCollider>().radius = 2.0f;
    GameObject& c = GameObject::create("Capsule");
    c.transform().setPosition({10, 0, 10});
    auto& cap = c.addComponent<CapsuleCollider>();
    cap.radius = 0.5f;
    // The height includes both caps: 4 gives a top at y = 2, so the ray down from y = 10 travels
    // 8.
    cap.height = 4.0f;
    GameObject& x = GameObject::create("CapsuleX");
    x.transform().setPosition({20, 0, 10});
    auto& capX = x.addComponent<CapsuleCollider>();
    capX.radius = 0.5f;
    capX.height = 4.0f;
    capX.direction = CapsuleDirection::X;
    GameObject& rotated = box("Rotated", {30, 0, 10}, {2, 2, 2});
    rotated.transform().setEulerAngles({0, 45, 0});
    GameObject& scaled = box("Scaled", {40, 0, 10});
    // Scaling z by 4 makes the half depth 0.5 * 4 = 2, which puts the front face at z = 8.
    scaled.transform().setLocalScale({1, 1, 4});
    GameObject& offset = box("Offset", {50, 0, 10});
    // The centre is an offset from the object: 10 - 3 - 0.5 = 6.5.
    offset.getComponent<BoxCollider>()->center = {0, 0, -3};
    GameObject& ground = GameObject::create("Ground");
    ground.transform().setPosition({0, -1, 0});
    // No heights are given, so this one acts as flat ground at the object's y of -1; the ray from
    // y = 10 travels 11.
    ground.addComponent<TerrainCollider>();
    GameObject& hills = GameObject::create("Hills");
    hills.transform().setPosition({100, 0, 0});
    auto& field = hills.addComponent<TerrainCollider>();
    field.size = {10, 0, 10};
    field.resolution = 3;
    // Nine values for a 3 by 3 grid with points 5 apart, starting at the object's position and not
    // centred on it. The middle value 4 therefore stands at x = 105, z = 5. Half way to the edge,
    // at x = 102.5, the surface is at 2, which is also where the level rays at y = 2 meet the
    // slopes.
    field.heights = {0, 0, 0, 0, 4, 0, 0, 0, 0};
    w.frames(1);
    struct Case {
        Vector3 origin, dir;
        const char* hit;
        float distance;
    };
    const float diag = 1.41421356f;  // half diagonal of the rotated 2-unit box
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, "Sphere", 8.0f},
        {{0, 10, 10}, {0, -1, 0}, "Sphere", 8.0f},
        {{10, 0, 0}, {0, 0, 1}, "Capsule", 9.5f},
        {{10, 10, 10}, {0, -1, 0}, "Capsule", 8.0f},  // cap top at 2
        {{20, 0, 0}, {0, 0, 1}, "CapsuleX", 9.5f},
        {{15, 0, 10}, {1, 0, 0}, "CapsuleX", 3.0f},  // cap end at x = 18
        {{30, 0, 0}, {0, 0, 1}, "Rotated", 10.0f - diag},
        {{40, 0, 0}, {0, 0, 1}, "Scaled", 8.0f},
        {{50, 0, 0}, {0, 0, 1}, "Offset", 6.5f},
        {{5, 10, -20}, {0, -1, 0}, "Ground", 11.0f},
        {{105, 10, 5}, {0, -1, 0}, "Hills", 6.0f},     // the peak
        {{102.5f, 10, 5}, {0, -1, 0}, "Hills", 8.0f},  // half way up a grid edge
        {{50, 2, 5}, {1, 0, 0}, "Hills", 52.5f},       // from far off, along the ground
        {{140, 2, 5}, {-1, 0, 0}, "Hills", 32.5f},     // the other slope
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hit);
        auto h = Physics::raycast(k.origin, k.dir);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->collider->gameObject().name(), k.hit);
        EXPECT_NEAR(h->distance, k.distance, 2e-3f);
        // The two sides agree only when the dot product is zero or negative, so the normal must
        // face against the ray. A product of 0.3 would be compared with -0.3 and fail.
        EXPECT_NEAR(Vector3::dot(h->normal, k.dir), -std::fabs(Vector3::dot(h->normal, k.dir)), 1e-6f);
    }
    EXPECT_TRUE(ground.getComponent<Collider>()->isTerrain());
    EXPECT_FALSE(s.getComponent<Collider>()->isTerrain());
}

TEST(PhysicsRaycast, ABodysChildCollidersAreHitAsThemselves) {
    TestWorld w;
    registerTypes();
    GameObject& car = GameObject::create("Car");
    car.transform().setPosition({0, 0, 10});
    Rigidbody& rb = body(car, false);
    car.addComponent<BoxCollider>().size = {2, 1, 4};
    GameObject& roof = box("Roof", {0, 0, 0}, {1, 1, 1});
    // Passing false keeps the local pose, so Roof's place is then set relative to the car: world
    // {0, 2, 10}.
    roof.transform().setParent(&car.transform(), false);
    roof.transform().setLocalPosition({0, 2, 0});
    w.frames(1);
    auto h = Physics::raycast({0, 2, 0}, {0, 0, 1});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->collider->gameObject().name(), "Roof");
    // Roof has no body of its own and reports the one on its parent, while transform() stays that
    // of the collider's object.
    EXPECT_EQ(h->rigidbody(), &rb);
    EXPECT_EQ(h->transform(), &roof.transform());
    EXPECT_NEAR(h->distance, 9.5f, 1e-4f);
    // The car's own box is 4 deep, so its front is at 10 - 2 = 8. It reaches only up to y = 0.5,
    // which is why the ray at y = 2 passed over it.
    auto low = Physics::raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(low);
    EXPECT_EQ(low->collider->gameObject().name(), "Car");
    EXPECT_NEAR(low->distance, 8.0f, 1e-4f);
}

// A static box under two objects, moved by game code in each of the ways an object's world pose
// can change (itself or an object above it): the next step sees its new place, and a box beside it
// that nothing moved stays where it was.
TEST(PhysicsRaycast, AStaticColliderMovedAnyWayIsSeenWhereItWentAfterTheNextStep) {
    struct Case {
        const char* what;
        // A lambda without captures converts to a plain function pointer, so every case receives
        // all four transforms and names just those it uses.
        void (*move)(Transform& box, Transform& parent, Transform& top, Transform& spare);
        float topY;  // the top of the box at x = 0 (down ray from above)
    };
    const Case cases[] = {
        {"its own position",
         [](Transform& b, Transform&, Transform&, Transform&) {
             b.setPosition({0, 2, 0});
         },
         2.5f},
        {"its local position",
         [](Transform& b, Transform&, Transform&, Transform&) {
             b.setLocalPosition({0, 3, 0});
         },
         3.5f},
        {"its scale",
         [](Transform& b, Transform&, Transform&, Transform&) {
             b.setLocalScale({1, 3, 1});
         },
         1.5f},
        {"its rotation",
         [](Transform& b, Transform&, Transform&, Transform&) {
             b.rotate({0, 0, 1}, 45.0f, Space::Self);
         },
         0.70711f},
        {"its parent's position",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.setLocalPosition({0, 4, 0});
         },
         4.5f},
        {"its parent's scale",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.setLocalScale({1, 2, 1});
         },
         1.0f},
        {"the top object's rotation",
         [](Transform&, Transform&, Transform& t, Transform&) {
             // A unit cube at the origin fills the same space after a quarter turn, so the top is
             // expected to stay at 0.5.
             t.setEulerAngles({0, 0, 90});
         },
         0.5f},
        {"a new parent, keeping its local pose",
         [](Transform& b, Transform&, Transform&, Transform& s) { b.setParent(&s, false); }, 6.5f},
        {"its parent under a new parent",
         [](Transform&, Transform& p, Transform&, Transform& s) { p.setParent(&s, false); }, 6.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestWorld w;
        registerTypes();
        GameObject& top = GameObject::create("Top");
        GameObject& parent = GameObject::create("Parent");
        // The whole chain is at the origin while it is being linked, so local and world poses
        // agree and the expected heights follow from the move alone.
        parent.transform().setParent(&top.transform());
        GameObject& b = box("Box", {0, 0, 0});
        b.transform().setParent(&parent.transform());
        box("Beside", {5, 0, 0});
        GameObject& spare = GameObject::create("Spare");
        spare.transform().setPosition({0, 6, 0});
        // These frames run with the box in its first place, so the move is a change to a collider
        // already in the world and not its initial placement.
        w.frames(2);
        k.move(b.transform(), parent.transform(), top.transform(), spare.transform());
        w.frames(1);
        auto hit = Physics::raycast({0, 20, 0}, {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->gameObject().name(), "Box");
        EXPECT_NEAR(hit->point.y, k.topY, 1e-3f);
        // Beside's top must still be at 0.5, which would fail if the update shifted a collider
        // other than the moved one.
        auto beside = Physics::raycast({5, 20, 0}, {0, -1, 0});
        ASSERT_TRUE(beside);
        EXPECT_NEAR(beside->point.y, 0.5f, 1e-4f);
    }
}
