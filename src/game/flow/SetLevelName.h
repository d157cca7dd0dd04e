#pragma once
// SetLevelName: shows the chosen mission's name ("LevelName") on its label once, at the start.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class SetLevelName : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> myText;

    static void reflect(platform::Reflect<SetLevelName>& r);
    void start() override;
};

}  // namespace game
