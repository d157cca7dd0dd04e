/*
 * Binds the template's four fields to string keys for reflection; the keys are separate literals,
 * so renaming a member does not rename its key.
 */
#include "game/camera/CharacterTemplate.h"

namespace game {

using namespace platform;

void CharacterTemplate::reflect(Reflect<CharacterTemplate>& r) {
    r.field("templateType", &CharacterTemplate::templateType)
        .field("animatorController", &CharacterTemplate::animatorController)
        .field("cameraListData", &CharacterTemplate::cameraListData)
        .field("hud", &CharacterTemplate::hud);
}

}  // namespace game
