#pragma once
// FootStepTrigger: the trigger volume of one foot. When it enters another collider it tells the
// root object of its hierarchy (the character) what was stepped on, by message, no receiver
// required: "StepOnTerrain" for terrain, "StepOnMesh" with the identifying name for anything with a
// renderer (the name of the material the object's FootStepHandler picks, or of that material's main
// texture; without a handler the first material's name). The player's own colliders are ignored.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"

namespace game {

class FootStepTrigger : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<FootStepTrigger>& r);

    void onTriggerEnter(platform::Collider& other) override;

    // The name a foot on `ground` reports: empty when the handler's material index lies beyond
    // the renderer's materials, the material is missing or, for textureName, it has no texture.
    static std::string surfaceName(const platform::GameObject& ground);
};

}  // namespace game
