#pragma once
// gameplan: the level race. The player's vehicle and one rival start at the chosen level's start
// positions, the level's finish line (with its fail zones) comes on and a clock counts down from
// 130 seconds (180 in levels 7 and 8). Crossing the finish in time pays and unlocks the next level;
// the clock running out or a fail zone ends the race. It also serves the race screen's pause,
// resume, next, restart and main-menu buttons. It sits on the player's vehicle, whose colliders
// pass through the zones. The outcome is latched: a race pays, shows and unlocks at most once,
// and a fail after the finish changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"

namespace game {

class gameplan : public platform::Behaviour {
  public:
    static constexpr float kFreezeAt = 0.7f;       // the vehicle is held from here...
    static constexpr float kReleaseAt = 4.0f;      // ...to here after the scene's creation
    static constexpr float kCompleteDelay = 3.0f;  // slow-motion finish before the complete screen
    static constexpr float kFinishTimeScale = 0.5f;
    static constexpr int32_t kLevels = 10;

    platform::Ref<platform::GameObject> lvlcomp;
    platform::Ref<platform::GameObject> lvlfail;
    platform::Ref<platform::GameObject> PausePanel;
    platform::Ref<platform::GameObject> controls;
    bool adshow = false;
    platform::Ref<platform::GameObject> racecar;
    platform::Ref<platform::GameObject> playercam;
    static inline bool compBox = false;
    static inline bool brakezone = false;
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::GameObject> cam;
    platform::Ref<platform::GameObject> Rival1;
    std::vector<platform::Ref<platform::GameObject>> RivalPositionTransform;
    platform::Ref<platform::GameObject> RivalTargetPosition;
    std::vector<platform::Ref<platform::GameObject>> PlayerPositionTransform;
    platform::Ref<platform::GameObject> TargetPosition;
    std::vector<platform::Ref<platform::GameObject>> FinishLine;
    std::vector<platform::Ref<platform::GameObject>> CamPositionTransform;
    platform::Ref<platform::GameObject> CamTargetPosition;
    int32_t cash = 300;
    platform::Ref<platform::Text> timertext;
    platform::Ref<platform::Text> countGo;
    int32_t starttime = 0;
    std::string countdownText;

    static void reflect(platform::Reflect<gameplan>& r);

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(platform::Collider& race) override;

    void dokin();
    void offkin();
    void reenable();
    void decrement();
    void levelfail();
    void levelcomp();
    void Pause();
    void resume();
    void next();
    void restart();
    void mainmenu();
    // Starts the countdown routine ("3", "2", "1", " ", "Go!!!", each for a second, then empty).
    void Countdown();

    // The clock as the label shows it: 130 -> "2:10", 65 -> "1:05".
    static std::string clockText(int32_t seconds);

  private:
    enum class Outcome { Racing, Completed, Failed };
    platform::Routine countdown();
    void placeForLevel(int32_t level);
    Outcome outcome_ = Outcome::Racing;
    bool paid_ = false;
};

}  // namespace game
