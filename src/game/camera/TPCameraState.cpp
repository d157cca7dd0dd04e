/*
 * Lists every field of a camera state for reflection, each under its member name. Comparison is
 * defaulted and picks up a new field by itself, but this list does not, and the field-by-field
 * copy and blend in Extensions have to be extended as well for the field to take part in a state
 * change.
 */
#include "game/camera/TPCameraState.h"

namespace game {

using namespace platform;

void TPCameraState::reflect(Reflect<TPCameraState>& r) {
    r.field("Name", &TPCameraState::Name)
        .field("forward", &TPCameraState::forward)
        .field("right", &TPCameraState::right)
        .field("defaultDistance", &TPCameraState::defaultDistance)
        .field("maxDistance", &TPCameraState::maxDistance)
        .field("minDistance", &TPCameraState::minDistance)
        .field("height", &TPCameraState::height)
        .field("smoothFollow", &TPCameraState::smoothFollow)
        .field("yMinLimit", &TPCameraState::yMinLimit)
        .field("yMaxLimit", &TPCameraState::yMaxLimit)
        .field("xMinLimit", &TPCameraState::xMinLimit)
        .field("xMaxLimit", &TPCameraState::xMaxLimit)
        .field("cullingHeight", &TPCameraState::cullingHeight)
        .field("cullingMinDist", &TPCameraState::cullingMinDist)
        .field("useZoom", &TPCameraState::useZoom)
        .field("fixedAngle", &TPCameraState::fixedAngle)
        .field("cameraMode", &TPCameraState::cameraMode);
}

}  // namespace game
