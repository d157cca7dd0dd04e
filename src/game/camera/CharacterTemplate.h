#pragma once
// CharacterTemplate: ties a character's animator controller, follow-camera states and HUD
// together for designers (an asset listed under `characterTemplates` in assets.yaml). No code of
// the game reads it.
#include <string>

#include "game/camera/TPCameraListData.h"
#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace game {

enum class TemplateType : int32_t { ThirdPerson = 0, TopDown = 1 };

class CharacterTemplate : public platform::Asset {
  public:
    TemplateType templateType = TemplateType::ThirdPerson;
    std::string animatorController;  // the animator controller's name
    platform::Ref<TPCameraListData> cameraListData;
    platform::Ref<platform::Behaviour> hud;  // the character controller's HUD component

    static void reflect(platform::Reflect<CharacterTemplate>& r);
};

}  // namespace game
