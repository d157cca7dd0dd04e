/*
 * Moves the follow camera once per physics step. Init creates the pivot and picks the first state;
 * after that ChangeState, RotateCamera and Zoom store goals (lerpState, mouseX and mouseY,
 * currentZoom) and CameraMovement eases the real values toward them. Two view tests steer distance
 * and targetHeight through the shared desiredDistance: one looks at where the camera is, the other
 * at where it would be with a clear view. The pivot turns last, so look input reaches the camera's
 * position one step later.
 */
#include "game/camera/TPCamera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

namespace game {

using namespace platform;

Ref<TPCamera> TPCamera::_instance;

void TPCamera::reflect(Reflect<TPCamera>& r) {
    r.field("target", &TPCamera::target)
        .field("xMouseSensitivity", &TPCamera::xMouseSensitivity)
        .field("yMouseSensitivity", &TPCamera::yMouseSensitivity)
        .field("smoothBetweenState", &TPCamera::smoothBetweenState)
        .field("smoothCameraRotation", &TPCamera::smoothCameraRotation)
        .field("scrollSpeed", &TPCamera::scrollSpeed)
        .field("lockCamera", &TPCamera::lockCamera)
        .field("lockTarget", &TPCamera::lockTarget)
        .field("cullingLayer", &TPCamera::cullingLayer)
        .field("index", &TPCamera::index)
        .field("offSetPlayerPivot", &TPCamera::offSetPlayerPivot)
        .field("currentStateName", &TPCamera::currentStateName)
        .field("currentState", &TPCamera::currentState)
        .field("CameraStateList", &TPCamera::CameraStateList)
        .field("lerpState", &TPCamera::lerpState)
        .field("targetLookAt", &TPCamera::targetLookAt)
        .field("currentTargetPos", &TPCamera::currentTargetPos)
        .field("cPos", &TPCamera::cPos)
        .field("oldCameraPos", &TPCamera::oldCameraPos)
        .field("oldTargetPos", &TPCamera::oldTargetPos)
        .field("_camera", &TPCamera::_camera)
        .field("distance", &TPCamera::distance)
        .field("mouseY", &TPCamera::mouseY)
        .field("mouseX", &TPCamera::mouseX)
        .field("targetHeight", &TPCamera::targetHeight)
        .field("currentZoom", &TPCamera::currentZoom)
        .field("desiredDistance", &TPCamera::desiredDistance)
        .field("oldDistance", &TPCamera::oldDistance)
        .op("Init", &TPCamera::Init)
        .op("ChangeState", &TPCamera::ChangeState)
        .op("RotateCamera", &TPCamera::RotateCamera)
        .op("Zoom", &TPCamera::Zoom)
        .op("SetTarget", &TPCamera::SetTarget)
        .op("CameraMovement", &TPCamera::CameraMovement)
        .statics("_instance", &TPCamera::_instance, nullptr);
}

TPCamera* TPCamera::instance() {
    if (!_instance) _instance = findObjectOfType<TPCamera>();
    return _instance.get();
}

void TPCamera::start() {
    Init();
}

// targetLookAt is created by Init, so nothing moves while Init has found no target.
void TPCamera::fixedUpdate() {
    if (targetLookAt) CameraMovement();
}

void TPCamera::Init() {
    if (!target) {
        log("Please assign the Player");
        return;
    }
    _camera = getComponent<Camera>();
    const Transform& t = target->transform();
    currentTargetPos = t.position() + Vector3{0.0f, offSetPlayerPivot, 0.0f};
    GameObject& pivot = GameObject::create("targetLookAt");
    targetLookAt = pivot;
    pivot.transform().setPosition(t.position());
    pivot.transform().setRotation(t.rotation());
    // Until a state is chosen the working state blends toward itself (a designer-set working
    // state already named "Normal" stays as it is).
    lerpState = currentState;
    // Unsmoothed, so currentState is already the chosen state when its defaultDistance is read
    // below.
    ChangeState("Normal", false);
    currentZoom = currentState.defaultDistance;
    // The view starts unblocked at the state's distance: a first step that finds a wall pulls the
    // camera in to the hit, not onto the player.
    desiredDistance = currentState.defaultDistance;
    // Pitch is the turn about x and yaw the turn about y, hence the crossed names: mouseY takes
    // e.x and mouseX takes e.y.
    const Vector3 e = t.eulerAngles();
    mouseY = e.x;
    mouseX = e.y;
}

void TPCamera::ChangeState(const std::string& stateName, bool hasSmooth) {
    if (currentState.Name == stateName) return;
    const TPCameraListData* list = CameraStateList.get();
    if (!list || list->tpCameraStates.empty()) {
        // Nothing to choose: the camera keeps blending toward its working state. The made-up
        // working state gives its name.
        lerpState = currentState;
        if (currentState.Name == "Null") currentStateName = "Null";
        index = -1;
        return;
    }
    const auto& states = list->tpCameraStates;
    // An unknown name falls back to the first state; with duplicate names the first match wins.
    size_t chosen = 0;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].Name == stateName) {
            chosen = i;
            break;
        }
    const TPCameraState& state = states[chosen];
    currentStateName = state.Name;
    lerpState = state;
    // With smoothing, currentState is left for CameraMovement to blend toward lerpState step by
    // step.
    if (!hasSmooth) Extensions::CopyState(currentState, state);
    index = static_cast<int32_t>(chosen);
    currentZoom = state.defaultDistance;
}

void TPCamera::RotateCamera(float x, float y) {
    if (currentState.cameraMode == TPCameraMode::FixedAngle) {
        // The input is ignored here. A fixedAngle of (90, 30) gives mouseX 90 and mouseY -30.
        mouseX = currentState.fixedAngle.x;
        mouseY = -currentState.fixedAngle.y;
        return;
    }
    mouseX += xMouseSensitivity * x;
    mouseY -= yMouseSensitivity * y;
    if (lockCamera) {
        if (GameObject* t = target.get()) {
            // Overwrites the input just added: a locked camera takes its angles from the target's
            // root, and the state's limits are not applied.
            const Vector3 e = t->transform().root().localEulerAngles();
            mouseY = e.x;
            mouseX = e.y;
        }
        return;
    }
    // With limits -40..80 and sensitivity 3, a mouseY of 75 and an input of -4 give 87, which is
    // clamped to 80.
    mouseY = Extensions::ClampAngle(mouseY, currentState.yMinLimit, currentState.yMaxLimit);
    mouseX = Extensions::ClampAngle(mouseX, currentState.xMinLimit, currentState.xMaxLimit);
}

void TPCamera::Zoom(float scroolValue) {
    // No limit is applied here; CameraMovement clamps the value in a zoom state and replaces it
    // with the distance otherwise.
    currentZoom -= scrollSpeed * scroolValue;
}

void TPCamera::SetTarget(const Ref<GameObject>& newTarget) {
    target = newTarget;
}

Ray TPCamera::ScreenPointToRay(const Vector3& Point) const {
    return _camera->screenPointToRay(Point);
}

namespace {
// The corners in the order the view test casts toward them.
std::array<Vector3, 4> castOrder(const ClipPlanePoints& p) {
    return {p.LowerLeft, p.LowerRight, p.UpperLeft, p.UpperRight};
}

// A look rotation along `dir` with world up, or nothing for a zero or vertical direction.
std::optional<Quaternion> lookAlong(const Vector3& dir) {
    const float m = dir.magnitude();
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(m > 1e-5f)) return std::nullopt;
    // The cross product's length is the sine of the angle to the vertical; near zero, world up
    // cannot fix the roll.
    if (Vector3::cross(dir / m, Vector3::up()).sqrMagnitude() < 1e-10f) return std::nullopt;
    return Quaternion::lookRotation(dir, Vector3::up());
}
}  // namespace

bool TPCamera::CullingRayCast(const Vector3& from, const ClipPlanePoints& _to, RaycastHit& hitInfo,
                              float distance, int32_t cullingLayer) {
    bool any = false;
    hitInfo = {};
    const uint32_t mask = static_cast<uint32_t>(cullingLayer);
    for (const Vector3& corner : castOrder(_to)) {
        const auto hit = Physics::raycast(from, corner - from, distance, mask);
        if (!hit) continue;
        if (!any || hit->distance < hitInfo.distance) hitInfo = *hit;
        any = true;
        // This only ever lowers the shared member, so a caller must raise it again once the view
        // is clear.
        if (desiredDistance > hit->distance) desiredDistance = hit->distance;
    }
    return any;
}

bool TPCamera::CheckCullingRayCast(const Vector3& from, const ClipPlanePoints& _to, float distance,
                                   int32_t cullingLayer) const {
    bool any = false;
    const uint32_t mask = static_cast<uint32_t>(cullingLayer);
    // The cast stands left of the || so that all four rays are made even after a hit.
    for (const Vector3& corner : castOrder(_to))
        any = Physics::raycast(from, corner - from, distance, mask).has_value() || any;
    return any;
}

// Needs Init to have set targetLookAt and _camera, which are used here directly. The order
// matters: blend the state, place the pivot, test the view, place the camera, then turn it and the
// pivot.
void TPCamera::CameraMovement() {
    if (!target) return;
    const float dt = Time::deltaTime();
    Transform& pivot = targetLookAt->transform();
    Transform& self = transform();
    Camera& cam = *_camera;

    // A fraction per step, not per second: at 0.05 a gap of 1 shrinks to 0.95, then 0.9025.
    Extensions::Slerp(currentState, lerpState, smoothBetweenState);

    Vector3 d = pivot.forward() * currentState.forward + pivot.right() * currentState.right;
    // Normalizing makes the weights set direction only, so distance is the true length. Weights -1
    // and 0.35 become about -0.944 and 0.330.
    d = d.magnitude() > 1e-5f ? d.normalized() : Vector3::zero();

    const Vector3 p = target->transform().position() + Vector3{0.0f, offSetPlayerPivot, 0.0f};
    currentTargetPos = Extensions::SlerpPoint(currentTargetPos, p, currentState.smoothFollow * dt);
    cPos = currentTargetPos + Vector3{0.0f, targetHeight, 0.0f};
    // Uses the unsmoothed target and the state's full height, so the second test asks whether the
    // normal view is clear even while the pivot is lowered.
    oldTargetPos = p + Vector3{0.0f, currentState.height, 0.0f};

    // Both corner sets use positions left by the previous step, since the new ones are not known
    // yet.
    const ClipPlanePoints atCamera = Extensions::NearClipPlanePoints(cam, self.position());
    const ClipPlanePoints atOld = Extensions::NearClipPlanePoints(cam, oldCameraPos);

    RaycastHit hit;
    // The extra 0.2 notices an obstacle slightly beyond the camera. Any hit brings distance down
    // to desiredDistance at once, without easing.
    if (CullingRayCast(cPos, atCamera, hit, distance + 0.2f, cullingLayer)) distance = desiredDistance;

    if (CullingRayCast(oldTargetPos, atOld, hit, oldDistance + 0.2f, cullingLayer)) {
        // Blocked: the pivot sinks toward cullingHeight, all the way once the camera is within
        // 0.2 of cullingMinDist (or closer than it, where the fraction would divide by zero or
        // turn the pivot the wrong way).
        const float room = distance - currentState.cullingMinDist;
        // With distance 1.1 and cullingMinDist 0.1, room is 1 and c is 0.8, so a targetHeight of
        // 1.5 over a cullingHeight of 1 drops to 1.4 in this step.
        const float c = room > 0.0f ? mathf::clamp01((room - 0.2f) / room) : 0.0f;
        targetHeight = currentState.cullingHeight + (targetHeight - currentState.cullingHeight) * c;
        cPos = currentTargetPos + Vector3{0.0f, targetHeight, 0.0f};
    } else {
        if (currentState.useZoom) {
            // The limits come from the state being blended to, so the zoom does not follow
            // half-blended limits.
            currentZoom = mathf::clamp(currentZoom, lerpState.minDistance, lerpState.maxDistance);
            distance = mathf::lerp(distance, currentZoom, 2.0f * dt);
        } else {
            distance = mathf::lerp(distance, currentState.defaultDistance, 2.0f * dt);
            currentZoom = distance;
        }
        // Only a clear step resets these. While blocked, oldDistance keeps the last clear
        // distance, which the second test continues to probe.
        desiredDistance = oldDistance = distance;
        targetHeight = mathf::lerp(targetHeight, currentState.height, 2.0f * dt);
    }

    const Vector3 camPos = cPos + d * distance;
    self.setPosition(camPos);
    oldCameraPos = oldTargetPos + d * oldDistance;

    if (GameObject* lock = lockTarget.get()) {
        const Vector3 dir = lock->transform().position() - camPos + Vector3{0.0f, 1.0f, 0.0f};
        // When no look rotation exists the camera keeps its present one.
        if (const auto look = lookAlong(dir))
            self.setRotation(Quaternion::slerp(self.rotation(), *look, 2.5f * dt));
    } else {
        // Look beside the pivot at the camera's own sideways offset: the view runs parallel to
        // the pivot's forward axis instead of converging on the player.
        const Vector3 R = pivot.right();
        // Subtracting camPos leaves only the pivot-forward part of the offset. At distance 1.5
        // with weights -1 and 0.35, the sideways 0.496 cancels and about 1.416 straight ahead
        // remains.
        const Vector3 aim = cPos + R * Vector3::dot(d * distance, R);
        if (const auto look = lookAlong(aim - camPos)) self.setRotation(*look);
    }

    // Moved and turned after the camera is placed, so d above was built from the pivot's earlier
    // rotation.
    pivot.setPosition(cPos);
    const Quaternion wanted = Quaternion::euler(mouseY, mouseX, 0.0f);
    pivot.setRotation(Quaternion::slerp(pivot.rotation(), wanted, smoothCameraRotation * dt * 15.0f));
}

}  // namespace game
