// Physics: closest-hit ray casts through a field of 2 000 static boxes (horizontal rays that cross
// the whole field, rays in random directions, and rays in random horizontal directions from inside
// the field), Bullet's own ray test on the same field for
// comparison, rays over a rolling height field (with no length limit), and a physics step with 300 awake
// bodies, 200 trigger volumes and the trigger and contact bookkeeping; the step again with many far static
// colliders (the goal: 10 000 of them within 5% of the step without), and the same scene stepped by a
// plain Bullet world. The step benchmarks count the heap allocations of a steady step.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "engine/World.h"
#include "engine/physics/BulletPhysics.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"

using namespace platform;

namespace {

// A box by its centre and its full edge lengths, not half extents.
struct FieldBox {
    Vector3 pos, size;
};

// 2 000 boxes over 1 000 x 1 000 units, 2 to 10 units wide, 1 to 12 high, on the ground.
std::vector<FieldBox> field(int n = 2000) {
    // The fixed seed makes each call return the same boxes, which is what lets the engine and the
    // plain Bullet runs be compared. Adding or reordering draws changes the whole field.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> xz(0.0f, 1000.0f), w(2.0f, 10.0f), h(1.0f, 12.0f);
    std::vector<FieldBox> out;
    for (int i = 0; i < n; ++i) {
        FieldBox b;
        b.size = {w(rng), h(rng), w(rng)};
        // Half the height as the centre's y puts the underside at 0: a box 8 high has its centre
        // at 4.
        b.pos = {xz(rng), b.size.y * 0.5f, xz(rng)};
        out.push_back(b);
    }
    return out;
}

// Parallel arrays: origins[i] belongs to dirs[i]. The loops that cast them wrap the index with &
// 1023, so a set must hold exactly 1024 rays.
struct Rays {
    std::vector<Vector3> origins, dirs;
};

// Horizontal rays from the field's west edge across it, 2 000 units long, at heights 0.5 to 6.
Rays horizontal() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> z(0.0f, 1000.0f), y(0.5f, 6.0f), turn(-0.2f, 0.2f);
    Rays r;
    for (int i = 0; i < 1024; ++i) {
        // A box centred on x = 0 reaches at most to -5, so from -10 a ray starts outside the
        // boxes.
        r.origins.push_back({-10.0f, y(rng), z(rng)});
        // Up to 0.2 radians either way. Crossing to x = 1000 then takes at most about 1 031 units,
        // well within the 2 000 cast, with a sideways drift of up to about 205.
        const float a = turn(rng);
        r.dirs.push_back({std::cos(a), 0.0f, std::sin(a)});
    }
    return r;
}

// Rays from random points above the field in random directions.
Rays randomRays() {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> xz(0.0f, 1000.0f), y(0.5f, 30.0f), d(-1.0f, 1.0f);
    Rays r;
    for (int i = 0; i < 1024; ++i) {
        r.origins.push_back({xz(rng), y(rng), xz(rng)});
        Vector3 v;
        // Draws again until the length is between 0.1 and 1. Dropping the corners of the cube
        // keeps directions from bunching along its diagonals, and the lower bound keeps
        // normalized() away from a near-zero vector. (0.9, 0.9, 0) has a squared length of 1.62
        // and is drawn again.
        do v = {d(rng), d(rng), d(rng)};
        while (v.sqrMagnitude() < 0.01f || v.sqrMagnitude() > 1.0f);
        r.dirs.push_back(v.normalized());
    }
    return r;
}

// Rays from random points inside the field, at box height, in random horizontal directions.
Rays flatRays() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(0.0f, 1000.0f), y(0.5f, 6.0f), a(0.0f, 6.2831853f);
    Rays r;
    for (int i = 0; i < 1024; ++i) {
        r.origins.push_back({xz(rng), y(rng), xz(rng)});
        const float t = a(rng);
        // Already of unit length, as cosine and sine of one angle.
        r.dirs.push_back({std::cos(t), 0.0f, std::sin(t)});
    }
    return r;
}

// The world is a member, so it exists before the constructor body creates objects, and it lives as
// long as the Field.
struct Field {
    engine::World world;
    Field() {
        for (const FieldBox& b : field()) {
            GameObject& o = GameObject::create("Box");
            o.transform().setPosition(b.pos);
            o.addComponent<BoxCollider>().size = b.size;
        }
        // No frame is run here, so the new positions are passed on explicitly before the first
        // cast.
        Physics::syncTransforms();
    }
};

// Casts one ray per iteration, going round the set, and reports the share that hit. That share
// shows whether a ray set still does comparable work after a change to the field: 512 hits in 1024
// casts gives 50.
void runRays(benchmark::State& state, const Rays& rays) {
    Field f;
    size_t i = 0, hits = 0, casts = 0;
    for (auto _ : state) {
        auto h = Physics::raycast(rays.origins[i], rays.dirs[i], 2000.0f);
        hits += h.has_value();
        ++casts;
        benchmark::DoNotOptimize(h);
        // Wraps without a branch: 1023 + 1 = 1024, and 1024 & 1023 is 0. This works because 1024
        // is a power of two.
        i = (i + 1) & 1023;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(casts);
}

void BM_RaycastHorizontal2000Boxes(benchmark::State& state) {
    runRays(state, horizontal());
}
BENCHMARK(BM_RaycastHorizontal2000Boxes)->Unit(benchmark::kMicrosecond);

void BM_RaycastRandom2000Boxes(benchmark::State& state) {
    runRays(state, randomRays());
}
BENCHMARK(BM_RaycastRandom2000Boxes)->Unit(benchmark::kMicrosecond);

void BM_RaycastRandomFlat2000Boxes(benchmark::State& state) {
    runRays(state, flatRays());
}
BENCHMARK(BM_RaycastRandomFlat2000Boxes)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllHorizontal2000Boxes(benchmark::State& state) {
    Field f;
    const Rays rays = horizontal();
    size_t i = 0;
    std::vector<RaycastHit> hits;  // the caller's list, filled in place
    for (int k = 0; k < 1024; ++k) Physics::raycastAll(rays.origins[k], rays.dirs[k], hits, 2000.0f);
    counting_allocator::begin();  // every heap allocation of the casts is counted
    for (auto _ : state) {
        Physics::raycastAll(rays.origins[i], rays.dirs[i], hits, 2000.0f);
        benchmark::DoNotOptimize(hits.data());
        i = (i + 1) & 1023;
    }
    state.counters["allocs/cast"] =
        static_cast<double>(counting_allocator::end()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllHorizontal2000Boxes)->Unit(benchmark::kMicrosecond);

// A rolling height field of 257 x 257 samples over 1 000 x 1 000 units, and rays without a length
// limit: half looking down onto it from above, half flat over it at hill height.
void BM_RaycastHeightField(benchmark::State& state) {
    engine::World world;
    GameObject& hills = GameObject::create("Hills");
    // From here on this local hides the function field().
    auto& field = hills.addComponent<TerrainCollider>();
    const int res = 257;
    field.size = {1000.0f, 0.0f, 1000.0f};
    field.resolution = res;
    // Rows of constant z, with x running fastest: sample (x, z) lands at index z * 257 + x. The
    // heights stay between 1 and 7; at x = 0 the sine is 0 and the height is 4.
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            field.heights.push_back(4.0f + 3.0f * std::sin(0.11f * static_cast<float>(x)) *
                                               std::cos(0.07f * static_cast<float>(z)));
    Physics::syncTransforms();
    Rays rays = flatRays();
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    // Replaces the direction of the even-numbered rays and keeps their origins. With -1 downwards
    // and at most 0.5 on each side axis, they lean no more than about 35 degrees from vertical.
    for (size_t i = 0; i < rays.dirs.size(); i += 2)
        rays.dirs[i] = Vector3{d(rng), -1.0f, d(rng)}.normalized();
    size_t i = 0, hits = 0, casts = 0;
    for (auto _ : state) {
        // No length is passed, unlike in the box runs.
        auto h = Physics::raycast(rays.origins[i], rays.dirs[i]);
        hits += h.has_value();
        ++casts;
        benchmark::DoNotOptimize(h);
        i = (i + 1) & 1023;
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(casts);
}
BENCHMARK(BM_RaycastHeightField)->Unit(benchmark::kMicrosecond);

// The same field in a plain Bullet world, through btCollisionWorld::rayTest (the baseline).
void stockRays(benchmark::State& state, const Rays& rays) {
    // The world keeps pointers to these three, so they are declared before it and destroyed after
    // it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    // Bullet does not own shapes or objects. Declared in this order, the objects go before the
    // shapes they point to.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const FieldBox& b : field()) {
        // btBoxShape takes half extents, hence the factor: a 4 x 6 x 8 box becomes 2, 3, 4.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(shapes.back().get());
        // Set before the object is added, because adding it computes its broadphase bounds from
        // this transform.
        objects.back()->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(b.pos.x, b.pos.y, b.pos.z)));
        world.addCollisionObject(objects.back().get());
    }
    world.updateAabbs();
    size_t i = 0;
    for (auto _ : state) {
        const btVector3 from(rays.origins[i].x, rays.origins[i].y, rays.origins[i].z);
        // Bullet takes two end points, not a direction and a length, so the 2 000 units are built
        // into the end point.
        const btVector3 to = from + btVector3(rays.dirs[i].x, rays.dirs[i].y, rays.dirs[i].z) * 2000.0f;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        world.rayTest(from, to, cb);
        // The fraction of the way to the end point: 0.25 is a hit at 500 units, and 1 means
        // nothing was hit.
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
        i = (i + 1) & 1023;
    }
    // The objects are destroyed before the world, whose destructor still visits whatever it holds,
    // so they have to be taken out first.
    for (auto& o : objects) world.removeCollisionObject(o.get());
}

void BM_StockBulletRayHorizontal2000Boxes(benchmark::State& state) {
    stockRays(state, horizontal());
}
BENCHMARK(BM_StockBulletRayHorizontal2000Boxes)->Unit(benchmark::kMicrosecond);

void BM_StockBulletRayRandom2000Boxes(benchmark::State& state) {
    stockRays(state, randomRays());
}
BENCHMARK(BM_StockBulletRayRandom2000Boxes)->Unit(benchmark::kMicrosecond);

void BM_StockBulletRayRandomFlat2000Boxes(benchmark::State& state) {
    stockRays(state, flatRays());
}
BENCHMARK(BM_StockBulletRayRandomFlat2000Boxes)->Unit(benchmark::kMicrosecond);

// Counts the trigger calls it gets, so delivery is part of the measure.
struct BenchZone : Behaviour {
    // runSteps adds up stays over the zones for its "stays/step" counter.
    int stays = 0, enters = 0, exits = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerStay(Collider&) override { ++stays; }
    void onTriggerExit(Collider&) override { ++exits; }
};
// Gives each body a receiver for collision events, so that their delivery is part of the step too.
struct BenchHit : Behaviour {
    int hits = 0;
    void onCollisionEnter(const Collision&) override { ++hits; }
};

// 300 boxes resting on the ground in a 20 x 15 grid, woken every step, 200 trigger volumes over
// them (each covering a few boxes), and `statics` far static boxes.
struct Arena {
    engine::World world;
    // Non-owning pointers, kept so that runSteps can wake the bodies and read the zones without
    // looking them up.
    std::vector<Rigidbody*> bodies;
    std::vector<BenchZone*> zones;
    // Registers the two behaviours before any object gets one, then builds the ground, the bodies,
    // the zones and the far boxes.
    explicit Arena(int statics) {
        Registry::instance().component<BenchZone>("BenchZone");
        Registry::instance().component<BenchHit>("BenchHit");
        GameObject& ground = GameObject::create("Ground");
        // The ground is 1 thick, so a centre at -0.5 puts its top at 0, where the bodies at height
        // 0.5 rest.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {200, 1, 200};
        for (int i = 0; i < 300; ++i) {
            GameObject& o = GameObject::create("Body");
            // Column i % 20, row i / 20. Body 47 is in column 7 of row 2, at x = -30 + 21 = -9 and
            // z = -20 + 6 = -14.
            o.transform().setPosition({-30.0f + 3.0f * static_cast<float>(i % 20), 0.5f,
                                       -20.0f + 3.0f * static_cast<float>(i / 20)});
            o.addComponent<BoxCollider>();
            bodies.push_back(&o.addComponent<Rigidbody>());
            o.addComponent<BenchHit>();
        }
        for (int i = 0; i < 200; ++i) {
            GameObject& z = GameObject::create("Zone");
            // The half-step of 1.5 in x centres a zone between two columns of bodies. Rows are 4.5
            // apart against 3 for the bodies, so the count varies: zone 0 covers bodies 0 and 1,
            // while zone 20, at z = -15.5, covers four, from rows 1 and 2.
            z.transform().setPosition({-30.0f + 3.0f * static_cast<float>(i % 20) + 1.5f, 1.0f,
                                       -20.0f + 4.5f * static_cast<float>(i / 20)});
            auto& c = z.addComponent<BoxCollider>();
            c.size = {4, 2, 4};
            c.isTrigger = true;
            zones.push_back(&z.addComponent<BenchZone>());
        }
        for (int i = 0; i < statics; ++i) {
            GameObject& s = GameObject::create("Far");
            // Rows of 100, starting at 500 on both axes, while the ground ends at 100. They touch
            // none of the bodies or zones, so what they add is the cost of having them in the
            // world.
            s.transform().setPosition({500.0f + 4.0f * static_cast<float>(i % 100), 1.0f,
                                       500.0f + 4.0f * static_cast<float>(i / 100)});
            s.addComponent<BoxCollider>();
        }
        // Runs the first contacts and trigger entries here, before the timed loop starts.
        world.frame(0.02f);
    }
};

// Steps before measuring: after a load Bullet spends its first hundred or so steps tidying the
// tree of static bounds (more with more statics); the figures are those of the steady steps after.
constexpr int kSettleSteps = 200;

void runSteps(benchmark::State& state, int statics) {
    Arena a(statics);
    engine::BulletPhysics& physics = *engine::BulletPhysics::of(a.world);
    for (int i = 0; i < kSettleSteps; ++i) {
        for (Rigidbody* rb : a.bodies) rb->wakeUp();
        a.world.frame(0.02f);
    }
    for (BenchZone* z : a.zones) z->stays = 0;
    counting_allocator::begin();  // every heap allocation of the steps is counted
    for (auto _ : state) {
        for (Rigidbody* rb : a.bodies) rb->wakeUp();
        a.world.frame(0.02f);  // one physics step
    }
    const long long allocations = counting_allocator::end();
    int stays = 0;
    for (BenchZone* z : a.zones) stays += z->stays;
    state.counters["allocs/step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["pairs"] = static_cast<double>(physics.pairCount());
    state.counters["stays/step"] = static_cast<double>(stays) / static_cast<double>(state.iterations());
}

void BM_Step300Bodies200Triggers(benchmark::State& state) {
    runSteps(state, 0);
}
BENCHMARK(BM_Step300Bodies200Triggers)->Unit(benchmark::kMillisecond);

void BM_Step300Bodies200TriggersFarStatics(benchmark::State& state) {
    // Set against the run with 0 statics, the difference is what the far boxes cost.
    runSteps(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Step300Bodies200TriggersFarStatics)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same scene in a plain Bullet world, stepped without any bookkeeping (the baseline).
void BM_StockBulletStep300Bodies200Triggers(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape groundShape(btVector3(100, 0.5f, 100)), unit(btVector3(0.5f, 0.5f, 0.5f)),
        zone(btVector3(2, 1, 2));
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto addStatic = [&](btCollisionShape* shape, btVector3 at, bool trigger) {
        statics.push_back(std::make_unique<btCollisionObject>());
        statics.back()->setCollisionShape(shape);
        statics.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        if (trigger) statics.back()->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(statics.back().get());
    };
    addStatic(&groundShape, btVector3(0, -0.5f, 0), false);
    btVector3 inertia;
    unit.calculateLocalInertia(1.0f, inertia);
    for (int i = 0; i < 300; ++i) {
        btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &unit, inertia);
        ci.m_startWorldTransform.setOrigin(btVector3(-30.0f + 3.0f * static_cast<float>(i % 20), 0.5f,
                                                     -20.0f + 3.0f * static_cast<float>(i / 20)));
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(bodies.back().get());
    }
    for (int i = 0; i < 200; ++i)
        addStatic(&zone,
                  btVector3(-30.0f + 3.0f * static_cast<float>(i % 20) + 1.5f, 1.0f,
                            -20.0f + 4.5f * static_cast<float>(i / 20)),
                  true);
    for (int i = 0; i < 1 + kSettleSteps; ++i) {
        for (auto& b : bodies) b->activate(true);
        world.stepSimulation(0.02f, 0, 0.02f);
    }
    for (auto _ : state) {
        for (auto& b : bodies) b->activate(true);
        world.stepSimulation(0.02f, 0, 0.02f);
    }
    state.counters["manifolds"] = dispatcher.getNumManifolds();
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_StockBulletStep300Bodies200Triggers)->Unit(benchmark::kMillisecond);

}  // namespace
