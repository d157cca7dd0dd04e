#pragma once
// TPCameraListData: the designer's list of follow-camera states, an asset listed under
// `cameraStateLists` in assets.yaml. A new list holds one state named "Default".
#include <string>
#include <vector>

#include "game/camera/TPCameraState.h"
#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace game {

class TPCameraListData : public platform::Asset {
  public:
    std::string Name;
    std::vector<TPCameraState> tpCameraStates{TPCameraState("Default")};

    static void reflect(platform::Reflect<TPCameraListData>& r);
};

}  // namespace game
