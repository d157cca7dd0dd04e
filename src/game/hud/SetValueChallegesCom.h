#pragma once
// SetValueChallegesCom: the challenge count of the selected mission m ("MissionSelected"), shown
// as "CompletedChallenges" + m, "/", "TotalChallenges" + m (for example 2/5).
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class SetValueChallegesCom : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> myText;

    static void reflect(platform::Reflect<SetValueChallegesCom>& r);

    void start() override;
    void update() override;
};

}  // namespace game
