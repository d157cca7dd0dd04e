#pragma once
// SetMissionObjective: shows the chosen mission's objective ("LevelObjective") on its label once,
// at the start.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class SetMissionObjective : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> myText;

    static void reflect(platform::Reflect<SetMissionObjective>& r);
    void start() override;
};

}  // namespace game
