#pragma once
// TriggerAction: the data of an action spot, read by the character controller: whether the action
// starts at once (autoAction), the prompt picture the HUD shows while it waits for the action
// button (message), and the object whose rotation the character takes when it starts (target).
#include <string>
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class TriggerAction : public platform::Behaviour {
  public:
    bool autoAction = false;
    std::string message;
    platform::Ref<platform::GameObject> target;

    static void reflect(platform::Reflect<TriggerAction>& r);
};

}  // namespace game
