#pragma once
// setTimerText: a count-up clock on its label, "mm:ss" (75.4 seconds show 01:15).
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class setTimerText : public platform::Behaviour {
  public:
    platform::Ref<platform::Text> myText;
    float timer = 0.0f;
    float minutes = 0.0f;
    float seconds = 0.0f;

    static void reflect(platform::Reflect<setTimerText>& r);

    void start() override;
    void update() override;
};

}  // namespace game
