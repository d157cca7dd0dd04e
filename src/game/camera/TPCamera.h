#pragma once
// TPCamera: the third-person camera that follows the player on foot. It orbits a hidden pivot
// ("targetLookAt") above the followed object at the distance and shoulder offset of the active
// camera state, turns with the look input, smooths every change, and pulls in or lowers itself
// when something on `cullingLayer` comes between the pivot and the lens. It moves in the physics
// step.
//
// The character controller drives it every frame through ChangeState (by name, smoothed),
// RotateCamera (look axes) and Zoom (scroll axis), and reaches it through TPCamera::instance().
// The player's gun writes xMouseSensitivity, yMouseSensitivity, lockTarget and lockCamera: while
// `lockTarget` is set (and not removed) the camera turns toward a point 1 unit above it.
#include <string>

#include "game/camera/Extensions.h"
#include "game/camera/TPCameraListData.h"
#include "game/camera/TPCameraState.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/math/Ray.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace game {

class TPCamera : public platform::Behaviour {
  public:
    static platform::Ref<TPCamera> _instance;
    platform::Ref<platform::GameObject> target;
    float xMouseSensitivity = 3.0f;
    float yMouseSensitivity = 3.0f;
    float smoothBetweenState = 0.05f;
    float smoothCameraRotation = 12.0f;
    float scrollSpeed = 10.0f;
    bool lockCamera = false;
    platform::Ref<platform::GameObject> lockTarget;
    int32_t cullingLayer = 1;  // layer mask of what blocks the view
    int32_t index = 0;
    float offSetPlayerPivot = 0.0f;
    std::string currentStateName;
    // The working state. It exists from the start (named "Null" until a state is chosen), so no
    // step ever reads a missing one.
    TPCameraState currentState{"Null"};
    platform::Ref<TPCameraListData> CameraStateList;
    TPCameraState lerpState{"Null"};
    platform::Ref<platform::GameObject> targetLookAt;
    platform::Vector3 currentTargetPos;
    platform::Vector3 cPos;
    platform::Vector3 oldCameraPos;
    platform::Vector3 oldTargetPos;
    platform::Ref<platform::Camera> _camera;
    float distance = 5.0f;
    float mouseY = 0.0f;
    float mouseX = 0.0f;
    float targetHeight = 0.0f;
    float currentZoom = 0.0f;
    float desiredDistance = 0.0f;
    float oldDistance = 0.0f;

    static void reflect(platform::Reflect<TPCamera>& r);

    // The scene's camera: `_instance`, or else the first TPCamera of the running scene (then kept).
    // One left from a scene that has gone counts as unset.
    static TPCamera* instance();

    void start() override;
    void fixedUpdate() override;

    void Init();
    void ChangeState(const std::string& stateName, bool hasSmooth);
    void RotateCamera(float x, float y);
    void Zoom(float scroolValue);
    void SetTarget(const platform::Ref<platform::GameObject>& newTarget);
    platform::Ray ScreenPointToRay(const platform::Vector3& Point) const;
    void CameraMovement();

    // Casts four rays from `from` toward the corners of `_to` (lower left, lower right, upper left,
    // upper right), each `distance` long, against `cullingLayer` only; every hit nearer than
    // `desiredDistance` lowers it. `hitInfo` gets the nearest hit. True if any ray hit.
    bool CullingRayCast(const platform::Vector3& from, const ClipPlanePoints& _to,
                        platform::RaycastHit& hitInfo, float distance, int32_t cullingLayer);
    // The same four rays without hit details.
    bool CheckCullingRayCast(const platform::Vector3& from, const ClipPlanePoints& _to, float distance,
                             int32_t cullingLayer) const;
};

}  // namespace game
