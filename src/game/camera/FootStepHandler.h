#pragma once
// FootStepHandler: on a walkable object, says which material of its renderer identifies the
// ground under a foot, and whether that material's name or its main texture's name does.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

enum class StepHandleType : int32_t {
    materialName = 0,  // the material's name
    textureName = 1,   // the name of the material's main texture
};

class FootStepHandler : public platform::Behaviour {
  public:
    int32_t materialIndex = 0;  // a negative value counts as 0
    StepHandleType stepHandleType = StepHandleType::materialName;

    static void reflect(platform::Reflect<FootStepHandler>& r);

    int32_t material_ID() const { return materialIndex; }
};

}  // namespace game
