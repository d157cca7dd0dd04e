#include "kits/vehicles/VehicleWheels.h"

#include <algorithm>
#include <cmath>

#include "kits/vehicles/VehicleController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Model.h"
#include "platform/render/Renderer.h"

namespace kits {

using namespace platform;

namespace {

constexpr float kLeanTime = 0.15f;  // seconds
constexpr double kTwoPi = 6.283185307179586;

struct WheelName {
    const char* name;
    bool front;
};
constexpr WheelName kWheels[] = {{"Wheel.FL", true},  {"Wheel.FR", true}, {"Wheel.RL", false},
                                 {"Wheel.RR", false}, {"Wheel.F", true},  {"Wheel.R", false}};

GameObject* findBelow(Transform& root, std::string_view name) {
    for (Transform* c : root.children()) {
        if (c->gameObject().name() == name) return &c->gameObject();
        if (GameObject* g = findBelow(*c, name)) return g;
    }
    return nullptr;
}

// The signed angle in degrees about `up` from forward direction a to b.
float yawBetween(Vector3 a, Vector3 b, Vector3 up) {
    a = (a - up * Vector3::dot(a, up)).normalized();
    b = (b - up * Vector3::dot(b, up)).normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return 0.0f;
    return std::atan2(Vector3::dot(Vector3::cross(a, b), up), Vector3::dot(a, b)) * mathf::kRad2Deg;
}

}  // namespace

void VehicleWheels::reflect(Reflect<VehicleWheels>& r) {
    r.field("radius", &VehicleWheels::radius)
        .field("maxSteer", &VehicleWheels::maxSteer)
        .field("wheelbase", &VehicleWheels::wheelbase)
        .field("lean", &VehicleWheels::lean)
        .field("maxLean", &VehicleWheels::maxLean);
}

void VehicleWheels::findParts() {
    wheels_.clear();
    for (const WheelName& w : kWheels)
        if (GameObject* g = findBelow(transform(), w.name))
            wheels_.push_back({*g, g->transform().localRotation(), w.front});
    // A body that carries the vehicle's colliders is its shape in the physics too: it stays level.
    if (GameObject* b = findBelow(transform(), "Body"); b && b->getComponents<Collider>().empty()) {
        body_ = *b;
        bodyRest_ = b->transform().localRotation();
    }
    radius_ = radius > 0.0f ? radius : measuredRadius();
}

// Half the height of the first wheel's model node (a wheel stands on its rim), scaled as drawn.
float VehicleWheels::measuredRadius() const {
    constexpr float kFallback = 0.35f;
    for (const Wheel& w : wheels_) {
        const GameObject* g = w.object.get();
        const Renderer* r = g ? g->getComponent<Renderer>() : nullptr;
        if (!r || !r->model || r->node.empty()) continue;
        const Model& m = *r->model;
        const int node = m.findNode(r->node);
        if (node < 0 || m.nodes[static_cast<size_t>(node)].mesh < 0) continue;
        const ModelMesh& mesh = m.meshes[static_cast<size_t>(m.nodes[static_cast<size_t>(node)].mesh)];
        const float height = (mesh.boundsMax.y - mesh.boundsMin.y) *
                             m.nodes[static_cast<size_t>(node)].scale.y * g->transform().lossyScale().y;
        if (height > 1e-3f) return height * 0.5f;
    }
    return kFallback;
}

void VehicleWheels::start() {
    findParts();
    lastPosition_ = transform().position();
    lastRotation_ = transform().rotation();
    seen_ = true;
}

void VehicleWheels::lateUpdate() {
    const float dt = Time::deltaTime();
    Transform& t = transform();
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    if (!seen_) {
        lastPosition_ = position;
        lastRotation_ = rotation;
        seen_ = true;
    }
    const Vector3 forward = rotation * Vector3::forward();
    const Vector3 up = rotation * Vector3::up();
    const float travel = Vector3::dot(position - lastPosition_, forward);
    const float yaw = yawBetween(lastRotation_ * Vector3::forward(), forward, up);
    lastPosition_ = position;
    lastRotation_ = rotation;
    if (!(radius_ > 1e-4f) || !std::isfinite(travel)) return;

    rolled_ += static_cast<double>(travel) / radius_;
    // Steering: the driver's, or what the turn per metre implies for this wheelbase.
    if (auto* drive = gameObject().getComponent<VehicleController>()) {
        steer_ = std::clamp(drive->steering, -1.0f, 1.0f);
    } else if (std::fabs(travel) > 1e-4f && maxSteer > 0.0f) {
        const float curvature = yaw * mathf::kDeg2Rad / travel;  // radians per metre
        const float angle = std::atan(wheelbase * curvature) * mathf::kRad2Deg;
        steer_ = std::clamp(angle / maxSteer, -1.0f, 1.0f);
    }  // standing still, the wheels keep the angle they had
    const float spin = static_cast<float>(std::fmod(rolled_, kTwoPi)) * mathf::kRad2Deg;
    const Quaternion steerTurn = Quaternion::angleAxis(steer_ * maxSteer, Vector3::up());
    const Quaternion rollTurn = Quaternion::angleAxis(spin, Vector3::right());
    for (Wheel& w : wheels_) {
        GameObject* g = w.object.get();
        if (!g) continue;
        g->transform().setLocalRotation(w.front ? w.rest * steerTurn * rollTurn : w.rest * rollTurn);
    }

    // Lean from the accelerations: sideways v x yaw rate, forward the change of speed.
    if (dt > 0.0f) {
        const float speed = travel / dt;
        const float sideways = speed * (yaw * mathf::kDeg2Rad / dt);
        const float along = (speed - lastSpeed_) / dt;
        lastSpeed_ = speed;
        // Turning right (sideways > 0) the body leans out of the turn: its right side rises, a
        // positive roll about forward.
        const float rollTarget = std::clamp(sideways * lean, -maxLean, maxLean);
        // Speeding up (along > 0) pitches the nose up, about +x a negative turn.
        const float pitchTarget = std::clamp(-along * lean, -maxLean, maxLean);
        const float k = 1.0f - std::exp(-dt / kLeanTime);
        roll_ += (rollTarget - roll_) * k;
        pitch_ += (pitchTarget - pitch_) * k;
        if (GameObject* b = body_.get())
            b->transform().setLocalRotation(bodyRest_ * Quaternion::euler(pitch_, 0.0f, roll_));
    }
}

}  // namespace kits
