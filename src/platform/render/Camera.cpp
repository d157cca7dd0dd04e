/*
 * Finds the main camera and converts between world points, pixels and rays. The conversions share
 * one path: pixels map to -1..1 across the view, and those values are multiplied by half extents
 * taken from halfHeight() and aspect(), then turned and moved by the object's pose. A change to
 * the extents or the pixel mapping must be made in both directions, or screenToWorldPoint stops
 * undoing worldToScreenPoint.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Screen.h"

namespace platform {

void Camera::reflect(Reflect<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("depth", &Camera::depth)
        .field("backgroundColor", &Camera::backgroundColor)
        .validate([](const Camera& c) -> std::optional<Invalid> {
            // Written as a negated range so that NaN, which fails every comparison, is rejected
            // too.
            if (!(c.fieldOfView > 0.0f && c.fieldOfView < 180.0f))
                return Invalid{"fieldOfView", "the field of view is an angle between 0 and 180 degrees"};
            if (!(c.nearClipPlane > 0.0f)) return Invalid{"nearClipPlane", "the near plane must be in front"};
            if (!(c.farClipPlane > c.nearClipPlane))
                return Invalid{"farClipPlane", "the far plane must lie beyond the near plane"};
            // Zero would make both half extents 0, and worldToScreenPoint divides by them.
            // Negative sizes pass.
            if (!std::isfinite(c.orthographicSize) || c.orthographicSize == 0.0f)
                return Invalid{"orthographicSize", "must be a finite number other than 0"};
            return std::nullopt;
        });
}

Camera* Camera::main() {
    Runtime* runtime = Runtime::current();
    if (!runtime) return nullptr;
    // Asked many times a frame and changing seldom: the answer is kept until the scene's
    // structure changes (a camera or its object switched, retagged, made or gone) or another
    // world is current.
    static const Runtime* cachedRuntime = nullptr;
    static uint64_t cachedVersion = 0;
    static Camera* cached = nullptr;
    // A nullptr answer is kept as well, so a scene without a main camera is not searched on every
    // call. The kept pointer is a plain one and relies on the structure version changing when a
    // camera is destroyed.
    if (runtime == cachedRuntime && Runtime::structureVersion() == cachedVersion) return cached;
    Camera* best = nullptr;
    for (GameObject* o : runtime->taggedObjects("MainCamera")) {
        if (!o->activeInHierarchy()) continue;
        // The lowest creationId wins whatever order the objects come in: of cameras 7 and 4, 4 is
        // taken. The depth field plays no part.
        for (Component* c : o->components())
            if (auto* cam = dynamic_cast<Camera*>(c);
                cam && cam->isActiveAndEnabled() && (!best || cam->creationId() < best->creationId()))
                best = cam;
    }
    cachedRuntime = runtime;
    cachedVersion = Runtime::structureVersion();
    cached = best;
    return best;
}

int Camera::pixelWidth() const {
    // With no running world, width and height fall back to 1280 x 720, which makes aspect() about
    // 1.78.
    return Runtime::current() ? Screen::width() : 1280;
}
int Camera::pixelHeight() const {
    return Runtime::current() ? Screen::height() : 720;
}

float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

void Camera::setAspect(float a) {
    // A refused value leaves an earlier override in force. Zero cannot be set here because it
    // marks "no override"; resetAspect() restores that.
    if (a > 0.0f && std::isfinite(a)) aspectOverride_ = a;
}

void Camera::resetAspect() {
    aspectOverride_ = 0.0f;
}

float Camera::halfHeight() const {
    if (orthographic) return orthographicSize;
    // For 60 degrees this is tan(30) = 0.577, so at distance 10 the view reaches 5.77 units above
    // and below its axis.
    return std::tan(fieldOfView * 0.5f * 3.14159265358979323846f / 180.0f);
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    const Transform& t = transform();
    const Vector3 local = Quaternion::inverse(t.rotation()) * (world - t.position());
    const float hh = halfHeight();
    const float hw = hh * aspect();
    float nx, ny;  // -1..1 across the view
    if (orthographic) {
        nx = local.x / hw;
        ny = local.y / hh;
    } else {
        // A point in the camera's plane has no screen position; it goes to infinity like a
        // projection would. The camera's own position maps to the centre rather than to NaN.
        auto project = [&](float v, float half) { return v == 0.0f ? 0.0f : v / (local.z * half); };
        // Behind the camera local.z is negative, which mirrors x and y, so the returned z must be
        // looked at before the pixel is used.
        nx = project(local.x, hw);
        ny = project(local.y, hh);
    }
    // Shifts -1..1 to 0..1 and then to pixels: on a width of 1280, nx 0.5 gives 0.75 x 1280 = 960.
    return {(nx + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
            (ny + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
    const float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    const float ny = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    const float hh = halfHeight();
    const float hw = hh * aspect();
    Vector3 local;
    // A perspective view widens with distance, so its offsets grow with screen.z, and at z 0 any
    // pixel gives the camera's own position. Orthographic offsets are the same at every depth.
    if (orthographic)
        local = {nx * hw, ny * hh, screen.z};
    else
        local = {nx * hw * screen.z, ny * hh * screen.z, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Ray Camera::screenPointToRay(const Vector3& screen) const {
    const float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    const float ny = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    const float hh = halfHeight();
    const float hw = hh * aspect();
    const Transform& t = transform();
    const Quaternion q = t.rotation();
    if (orthographic) {
        // Parallel rays differ in their origin, not their direction, so the pixel offset goes into
        // the start point.
        const Vector3 origin = t.position() + q * Vector3{nx * hw, ny * hh, nearClipPlane};
        return Ray(origin, q * Vector3::forward());
    }
    // dir keeps z at 1 so that multiplying by nearClipPlane lands exactly on the near plane;
    // normalising it first would start off-centre rays short of that plane. Distances along the
    // ray therefore count from the near plane, not from the camera.
    const Vector3 dir{nx * hw, ny * hh, 1.0f};
    return Ray(t.position() + q * (dir * nearClipPlane), q * dir);
}

}  // namespace platform
