/*
 * Places a camera behind a target or at one of its fixed views, working the pose out anew from the
 * target on each call with no smoothing. follow() chooses the target and its settings, NextView()
 * only changes the view number, and place() turns both into a pose.
 */
#include "kits/vehicles/VehicleCamera.h"

#include <cmath>

#include "kits/vehicles/VehicleSeat.h"
#include "platform/math/Mathf.h"

namespace kits {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

void VehicleCamera::reflect(platform::Reflect<VehicleCamera>& r) {
    r.field("target", &VehicleCamera::target)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("angle", &VehicleCamera::angle)
        .field("cameraViews", &VehicleCamera::cameraViews)
        .field("view", &VehicleCamera::view)
        .op("NextView", &VehicleCamera::NextView);
}

void VehicleCamera::follow(GameObject* vehicle) {
    target = vehicle;
    view = 0;
    if (!vehicle) return;
    // Without a record the current distance, height, angle and views stay in use.
    if (auto setting = VehicleSeat::find(*vehicle).cameraView()) {
        distance = setting->distance;
        height = setting->height;
        angle = setting->angle;
        cameraViews.clear();
        for (GameObject* v : setting->views) cameraViews.emplace_back(v);
    }
}

void VehicleCamera::NextView() {
    // The extra one is the chase view: with 2 fixed views the order is 0, 1, 2, 0.
    const int count = static_cast<int>(cameraViews.size()) + 1;
    view = (view + 1) % count;
}

void VehicleCamera::place() {
    if (!target) return;
    if (view >= 1 && view <= static_cast<int>(cameraViews.size())) {
        if (GameObject* v = cameraViews[static_cast<size_t>(view - 1)].get()) {
            transform().setPosition(v->transform().position());
            transform().setRotation(v->transform().rotation());
            return;
        }
    }
    const platform::Transform& t = target->transform();
    // The heading of the target on the ground plane (a tilted or rolled car keeps its heading).
    const Vector3 f = t.forward();
    // Yaw 0 looks along +z, hence x before z: a forward of (1, 0, 0) gives 90 degrees. A target
    // pointing straight up or down has no ground heading, so its Euler yaw is used.
    const float yaw =
        f.x * f.x + f.z * f.z > 1e-8f ? std::atan2(f.x, f.z) * platform::mathf::kRad2Deg : t.eulerAngles().y;
    const Quaternion rotation = Quaternion::euler(angle, yaw, 0.0f);
    transform().setRotation(rotation);
    // For a target at the origin with yaw 0, angle 20, distance 5 and height 1, the camera stands
    // at about (0, 2.71, -4.70).
    transform().setPosition(t.position() + Vector3{0.0f, height, 0.0f} -
                            rotation * Vector3::forward() * distance);
}

void VehicleCamera::lateUpdate() {
    place();
}

}  // namespace kits
