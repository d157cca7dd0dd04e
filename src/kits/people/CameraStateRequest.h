#pragma once
// CameraStateRequest: the one argument through which the on-foot controller asks a follow camera
// for a state. Operations called by name take at most one argument, so the camera's two-argument
// state change (a state name and whether to blend) travels as this record: a camera that wants
// to be driven registers an operation "ChangeState" taking a CameraStateRequest. Look input goes
// to "RotateCamera" as one Vector2 (x: horizontal axis, y: vertical axis) and zoom to "Zoom" as a
// float.
#include <string>

#include "platform/core/Registry.h"

namespace kits {

struct CameraStateRequest {
    std::string stateName;
    bool hasSmooth = true;

    static void reflect(platform::Reflect<CameraStateRequest>& r) {
        r.field("stateName", &CameraStateRequest::stateName)
            .field("hasSmooth", &CameraStateRequest::hasSmooth);
    }
    bool operator==(const CameraStateRequest&) const = default;
};

}  // namespace kits
