// The shipped missions against their ground: every route (traffic paths and their cars, run points,
// walkers' routes, spawn points, zones to reach) lies over the drawn ground; pads and pickups rest
// on it instead of floating through the player; a seated driver's body stays under the roof, and a
// driver steps out standing on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "game/combat/EnemiesActive.h"
#include "game/combat/InstantiateEnemies.h"
#include "game/combat/PickPistol.h"
#include "game/flow/GameManager.h"
#include "game/missions/CashPickups.h"
#include "game/missions/OutcomeTriggers.h"
#include "game/missions/PedestrianTargets.h"
#include "kits/vehicles/TrafficCar.h"
#include "kits/vehicles/TrafficPath.h"
#include "kits/vehicles/VehicleController.h"
#include "kits/vehicles/VehicleSeat.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Model.h"
#include "platform/render/Renderer.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::sourcePath;
using testing_support::TestWorld;

namespace {

// The mission scenes of the scene list (those holding a GameManager), each loaded in turn.
template <class F>
void eachMission(F&& visit) {
    auto content = engine::Content::load(sourcePath("content"));
    int missions = 0;
    for (const auto& entry : content->scenes()) {
        TestWorld w(content);
        ASSERT_FALSE(w->loadSceneNow(entry.name)) << entry.name;
        const auto all = w->objects();
        if (std::none_of(all.begin(), all.end(),
                         [](GameObject* o) { return o->getComponent<game::GameManager>(); }))
            continue;
        ++missions;
        SCOPED_TRACE(entry.name);
        visit(w, all);
    }
    EXPECT_EQ(missions, 15);
}

// A renderer's box in world space: its centre and half extents (the pieces here are not turned but
// about the vertical axis, which the footprint test undoes).
struct Piece {
    const Renderer* r;
    Vector3 half;
};
Piece pieceOf(const Renderer& r) {
    const Vector3 s = r.gameObject().transform().lossyScale();
    return {&r, {std::abs(s.x * r.size.x) / 2, std::abs(s.y * r.size.y) / 2, std::abs(s.z * r.size.z) / 2}};
}

// Over the drawn ground: under the point lies the drawn part of a terrain (its renderer's footprint).
bool overGround(const std::vector<GameObject*>& all, const Vector3& p) {
    for (GameObject* o : all) {
        if (!o->getComponent<TerrainCollider>()) continue;
        for (const Renderer* r : o->getComponents<Renderer>()) {
            const Vector3 local = o->transform().inverseTransformPoint(p);
            if (std::abs(local.x) <= r->size.x / 2 && std::abs(local.z) <= r->size.z / 2) return true;
        }
    }
    return false;
}

void addObject(std::vector<std::pair<std::string, Vector3>>& out, const GameObject* o) {
    if (o) out.emplace_back(o->path(), o->transform().position());
}

// Every point a mission's people and cars go to or through, and every zone the player must reach.
std::vector<std::pair<std::string, Vector3>> routePoints(const std::vector<GameObject*>& all) {
    std::vector<std::pair<std::string, Vector3>> out;
    for (GameObject* o : all) {
        if (auto* path = o->getComponent<kits::TrafficPath>()) {
            // The waypoints and the road between them, every 5 units.
            for (size_t i = 0; i < path->count(); ++i) {
                const Vector3 a = path->waypoint(i);
                out.emplace_back(o->path() + " waypoint " + std::to_string(i), a);
                if (i + 1 == path->count()) break;
                const Vector3 b = path->waypoint(i + 1);
                const int steps = static_cast<int>(Vector3::distance(a, b) / 5.0f);
                for (int k = 1; k < steps; ++k)
                    out.emplace_back(o->path() + " towards waypoint " + std::to_string(i + 1),
                                     Vector3::lerp(a, b, static_cast<float>(k) / steps));
            }
        }
        if (o->getComponent<kits::TrafficCar>() || o->getComponent<kits::VehicleController>() ||
            o->getComponent<game::RunPoint>() || o->getComponent<NavAgent>())
            addObject(out, o);
        if (auto* walker = o->getComponent<game::MovingOnTerrain>()) {
            for (const auto& p : walker->movingPoints) addObject(out, p.get());
            addObject(out, walker->runPoint.get());
            addObject(out, walker->runPoint2.get());
        }
        if (auto* spawner = o->getComponent<game::InstantiateEnemies>())
            for (const auto& t : spawner->points)
                if (t) addObject(out, &t->gameObject());
        if (auto* doors = o->getComponent<game::EnemiesActive>())
            for (const auto& p : doors->insPoints) addObject(out, p.get());
        for (const Collider* c : o->getComponents<Collider>())
            if (c->isTrigger && !o->transform().parent()) {
                addObject(out, o);
                break;
            }
    }
    return out;
}

// The meshes of a model's node and its children, drawn at the object (the node's own place left
// out): the lowest and highest world height of their bounding boxes' corners.
void modelSpan(const Model& m, int node, const std::function<Vector3(Vector3)>& place, bool own, float& low,
               float& high) {
    const ModelNode& n = m.nodes[node];
    auto here = [&](Vector3 p) {
        return own ? place(n.translation +
                           n.rotation * Vector3{p.x * n.scale.x, p.y * n.scale.y, p.z * n.scale.z})
                   : place(p);
    };
    if (n.mesh >= 0) {
        const ModelMesh& mesh = m.meshes[n.mesh];
        for (int k = 0; k < 8; ++k) {
            const Vector3 corner{k & 1 ? mesh.boundsMax.x : mesh.boundsMin.x,
                                 k & 2 ? mesh.boundsMax.y : mesh.boundsMin.y,
                                 k & 4 ? mesh.boundsMax.z : mesh.boundsMin.z};
            const float y = here(corner).y;
            low = std::min(low, y);
            high = std::max(high, y);
        }
    }
    for (int c : n.children) modelSpan(m, c, here, true, low, high);
}

// The lowest and highest drawn point of a renderer: its box, or its model's meshes.
bool drawnSpan(const Renderer& r, float& low, float& high) {
    const Transform& t = r.gameObject().transform();
    if (r.model) {
        const Model& m = *r.model;
        auto world = [&](Vector3 p) { return t.transformPoint(p); };
        if (!r.node.empty()) {
            modelSpan(m, m.findNode(r.node), world, false, low, high);
        } else {
            for (int root : m.roots) modelSpan(m, root, world, true, low, high);
        }
        return true;
    }
    if (r.shape != RenderShape::Box) return false;
    low = std::min(low, t.position().y - pieceOf(r).half.y);
    high = std::max(high, t.position().y + pieceOf(r).half.y);
    return true;
}

// The lowest point of the visible boxes and models of an object and of everything below it.
float lowestBox(const GameObject& o) {
    float low = INFINITY, high = -INFINITY;
    for (const Renderer* r : o.getComponents<Renderer>()) drawnSpan(*r, low, high);
    for (const Transform* c : o.transform().children()) low = std::min(low, lowestBox(c->gameObject()));
    return low;
}

// The highest point of the visible boxes and models of an object and of everything below it.
float highestBox(const GameObject& o) {
    float low = INFINITY, high = -INFINITY;
    for (const Renderer* r : o.getComponents<Renderer>()) drawnSpan(*r, low, high);
    for (const Transform* c : o.transform().children()) high = std::max(high, highestBox(c->gameObject()));
    return high;
}

// A pad: a trigger zone drawn as a flat box on its own object.
bool isPad(const GameObject& o) {
    bool trigger = false;
    for (const Collider* c : o.getComponents<Collider>()) trigger = trigger || c->isTrigger;
    if (!trigger) return false;
    for (const Renderer* r : o.getComponents<Renderer>())
        if (r->shape == RenderShape::Box && pieceOf(*r).half.y < 0.1f) return true;
    return false;
}

}  // namespace

TEST(MissionGround, EveryRouteAndZoneLiesOverTheDrawnGround) {
    eachMission([](TestWorld&, const std::vector<GameObject*>& all) {
        const auto points = routePoints(all);
        EXPECT_GT(points.size(), 3u);
        for (const auto& [what, p] : points)
            EXPECT_TRUE(overGround(all, p)) << what << " at " << toString(p) << " is off the ground";
    });
}

TEST(MissionGround, PadsAndPickupsRestOnTheGround) {
    eachMission([](TestWorld& w, const std::vector<GameObject*>& all) {
        for (GameObject* o : all) {
            if (isPad(*o) || o->getComponent<game::PickPistol>() || o->getComponent<game::CashPickUp>()) {
                EXPECT_NEAR(lowestBox(*o), 0.0f, 0.03f) << o->path() << " does not rest on the ground";
            }
        }
        // The cash the game drops: 2 units above a dead passer-by's feet, 1 unit above the boss's.
        for (const auto& [name, height] : {std::pair{"CashPickup", 2.0f}, std::pair{"TycoonCash", 1.0f}}) {
            const Template* drop = w->findTemplate(name);
            if (!drop) continue;
            GameObject& copy = instantiate(*drop, {3, height, 3}, Quaternion::identity());
            EXPECT_NEAR(lowestBox(copy), 0.0f, 0.03f) << name << " dropped does not rest on the ground";
            destroy(copy);
        }
    });
}

TEST(MissionGround, ADriverSitsUnderTheRoofAndStepsOutOnTheGround) {
    eachMission([](TestWorld& w, const std::vector<GameObject*>& all) {
        const GameObject& player = w.at("Player");
        // The drawn body: half its height stands above the seat, which holds the body's middle.
        const float halfHeight = (highestBox(player) - lowestBox(player)) / 2;
        ASSERT_GT(halfHeight, 0.8f);
        ASSERT_LT(halfHeight, 1.1f);
        const float standing =
            player.transform().position().y;  // where the player starts, feet on the ground
        for (GameObject* o : all) {
            const auto* controller = o->getComponent<kits::VehicleController>();
            if (!controller) continue;
            const kits::VehicleSeat seat = kits::VehicleSeat::find(*o, controller->bike);
            ASSERT_TRUE(seat.sitPoint()) << o->path();
            ASSERT_TRUE(seat.handleTrigger()) << o->path();
            EXPECT_NEAR(seat.handleTrigger()->transform().position().y, standing, 0.05f)
                << o->path() << ": a driver stepping out does not stand on the ground";
            if (controller->bike) continue;  // no roof
            EXPECT_LT(seat.sitPoint()->transform().position().y + halfHeight, highestBox(*o) - 0.1f)
                << o->path() << ": the seated driver's head reaches the roof";
        }
    });
}
