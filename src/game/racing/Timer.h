#pragma once
// Timer: the mission game's clock. It counts the mission time down on its label and loses the
// mission (GameManager.GameOver) when one second is left. It stops at 0, never shows a negative
// time, and stands still once the mission is cleared or lost.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace game {

class Timer : public platform::Behaviour {
  public:
    float LevelTime = 0.0f;
    float timer = 0.0f;
    bool OneTime = true;
    platform::Ref<platform::Text> myText;
    float min = 0.0f;
    float sec = 0.0f;
    // The clock runs (registered as "start"; only ever set to true).
    static inline bool start_ = false;

    static void reflect(platform::Reflect<Timer>& r);

    void start() override;
    void update() override;
    void StartTimer();

    // "mm:ss" of whole minutes and seconds, at least two digits each (90.5 -> "01:30").
    static std::string clockText(float seconds);
};

}  // namespace game
