#pragma once
// The follow camera's states: how far behind and beside the player the camera sits, how high, how
// fast it follows, how far it may be turned, and how it behaves when something blocks the view.
// TPCameraListData is the designer's list of states (listed under `cameraStateLists` in
// assets.yaml); CharacterTemplate ties a character's animator, camera list and HUD together.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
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

class TPCameraListData : public platform::Asset {
  public:
    std::string Name;
    std::vector<TPCameraState> tpCameraStates{TPCameraState("Default")};

    static void reflect(platform::Reflect<TPCameraListData>& r);
};

enum class TemplateType : int32_t { ThirdPerson = 0, TopDown = 1 };

// Read by no code of the game: it keeps a character's pieces together for designers.
class CharacterTemplate : public platform::Asset {
  public:
    TemplateType templateType = TemplateType::ThirdPerson;
    std::string animatorController;  // the animator controller's name
    platform::Ref<TPCameraListData> cameraListData;
    platform::Ref<platform::Behaviour> hud;  // the character controller's HUD component

    static void reflect(platform::Reflect<CharacterTemplate>& r);
};

}  // namespace game
