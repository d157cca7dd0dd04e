#pragma once
// CameraViewSetting: the chase-camera settings of a car or motorbike, read by the vehicle kit when
// the player gets in: the fixed views, the distance behind, the height above and the pitch.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

struct CameraViewSetting {
    std::vector<platform::Ref<platform::GameObject>> cameraViews;
    float distance = 5.0f;
    float height = 1.0f;
    float Angle = 20.0f;

    static void reflect(platform::Reflect<CameraViewSetting>& r);
    bool operator==(const CameraViewSetting&) const = default;
};

}  // namespace game
