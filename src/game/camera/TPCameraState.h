#pragma once
// TPCameraState: one state of the follow camera: how far behind and beside the player the camera
// sits, how high, how fast it follows, how far it may be turned, and how it behaves when something
// blocks the view. TPCameraMode says how the player's look input is used.
#include <string>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/math/Vector2.h"

namespace game {

enum class TPCameraMode : int32_t {
    FreeDirectional = 0,  // the player turns the camera
    FixedAngle = 1,       // the camera keeps the state's fixed angle
};

struct TPCameraState {
    std::string Name;
    float forward = -1.0f;  // weight of the pivot's forward axis (negative: behind)
    float right = 0.35f;    // weight of the pivot's right axis (shoulder offset)
    float defaultDistance = 1.5f;
    float maxDistance = 3.0f;
    float minDistance = 0.5f;
    float height = 1.5f;
    float smoothFollow = 10.0f;
    float yMinLimit = -40.0f;
    float yMaxLimit = 80.0f;
    float xMinLimit = -360.0f;
    float xMaxLimit = 360.0f;
    float cullingHeight = 1.0f;
    float cullingMinDist = 0.1f;
    bool useZoom = false;
    platform::Vector2 fixedAngle;  // x yaw, y pitch, degrees
    TPCameraMode cameraMode = TPCameraMode::FreeDirectional;

    TPCameraState() = default;
    explicit TPCameraState(std::string name) : Name(std::move(name)) {}

    static void reflect(platform::Reflect<TPCameraState>& r);
    bool operator==(const TPCameraState&) const = default;
};

}  // namespace game
