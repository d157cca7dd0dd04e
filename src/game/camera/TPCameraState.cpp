#include "game/camera/TPCameraState.h"

#include <optional>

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

void TPCameraListData::reflect(Reflect<TPCameraListData>& r) {
    r.field("Name", &TPCameraListData::Name)
        .field("tpCameraStates", &TPCameraListData::tpCameraStates)
        .validate([](const TPCameraListData& d) -> std::optional<Invalid> {
            // The camera finds its states by name: a nameless one could never be asked for.
            for (const TPCameraState& s : d.tpCameraStates)
                if (s.Name.empty()) return Invalid{"tpCameraStates", "every camera state needs a Name"};
            return std::nullopt;
        });
}

void CharacterTemplate::reflect(Reflect<CharacterTemplate>& r) {
    r.field("templateType", &CharacterTemplate::templateType)
        .field("animatorController", &CharacterTemplate::animatorController)
        .field("cameraListData", &CharacterTemplate::cameraListData)
        .field("hud", &CharacterTemplate::hud);
}

}  // namespace game
