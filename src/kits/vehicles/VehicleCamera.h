#pragma once
// VehicleCamera: the chase camera of the driven vehicle. The kit manager switches it on while the
// player drives (its enabled flag is the "player is driving" flag) and off on foot.
//
// Each late frame step while enabled and `target` is set:
//   view 0 (chase): the camera turns to the target's heading (the yaw of its forward axis on the
//     ground plane), pitched down by `angle` degrees, and
//     stands `distance` units behind the target along that view direction, raised by `height`:
//       rotation = euler(angle, targetYaw, 0)
//       position = target.position + (0, height, 0) - rotation * forward * distance
//   view k >= 1: the camera takes the position and rotation of `cameraViews[k - 1]` (fixed views
//     on the vehicle such as a bonnet camera); a missing view object falls back to the chase view.
// follow(vehicle) sets the target and, when the vehicle's seat has a camera-view record, copies its
// distance, height, Angle and views (see VehicleSeat); view returns to 0.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

class VehicleCamera : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> target;
    float distance = 5.0f;
    float height = 1.0f;
    float angle = 20.0f;
    std::vector<platform::Ref<platform::GameObject>> cameraViews;
    int view = 0;

    static void reflect(platform::Reflect<VehicleCamera>& r);

    void follow(platform::GameObject* vehicle);
    // Places the camera for the current view at once (also done every late frame step).
    void place();
    // Next view: 0, 1 .. cameraViews.size(), then 0 again.
    void NextView();

    void lateUpdate() override;
};

}  // namespace kits
