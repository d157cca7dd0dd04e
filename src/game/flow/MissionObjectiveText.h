#pragma once
// MissionObjectiveText: every frame, the placeholder objective of missions 1 to 12 on its label;
// any other "MissionSelected" leaves the label as it is.
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class MissionObjectiveText : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<MissionObjectiveText>& r);
    void update() override;

    // "Mission one Objective" .. "Mission twelve Objective"; empty outside 1..12.
    static std::string_view objectiveFor(int32_t mission);
};

}  // namespace game
