#pragma once
// testtimer: the track race. It sets the track up for the chosen track and mode, releases the
// rival cars after the 3-2-1 countdown, counts laps (the finish opens at three), shows a trophy for
// the finishing position, counts the reward up on the result screen and pays it into "cash". It
// sits on the player's vehicle. The outcome is latched: one finish pays, shows and unlocks once.
#include <cstdint>
#include <string>
#include <vector>

#include "game/racing/Lapcounter.h"
#include "game/racing/finishposition.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/ui/Text.h"

namespace game {

class testtimer : public platform::Behaviour {
  public:
    static constexpr float kReleaseAt = 4.0f;  // rivals go one second after "Go!!!" shows
    static constexpr float kPayDelay = 2.0f;   // game time from the finish to the payment
    static constexpr float kFinishTimeScale = 0.5f;
    static constexpr int32_t kLaps = 3;
    static constexpr int32_t kRivals = 7;
    static constexpr int32_t kSingleRaceRivals = 6;

    platform::Ref<platform::Text> countGo;
    platform::Ref<platform::Text> lapcountertext;
    platform::Ref<platform::Text> scoreautocounter;
    platform::Ref<platform::Text> percision;
    std::vector<platform::Ref<platform::GameObject>> cars;
    std::vector<platform::Ref<platform::GameObject>> torphy;
    bool complete = false;
    std::vector<platform::Ref<platform::Material>> body;
    float refv = 0.0f;
    platform::Ref<platform::GameObject> racecar;
    platform::Ref<platform::GameObject> lvlcomp;
    platform::Ref<platform::GameObject> PausePanel;
    platform::Ref<platform::GameObject> controls;
    platform::Ref<platform::GameObject> Track1;
    platform::Ref<platform::GameObject> Track2;
    platform::Ref<platform::GameObject> Lap;
    platform::Ref<platform::GameObject> Finish;
    platform::Ref<platform::GameObject> carbody;
    platform::Ref<platform::GameObject> lapcountertextobj;
    int32_t cash = 0;
    int32_t precisionpoint = 0;
    float highscoreanimlenght = 2.0f;
    float t = 0.0f;
    platform::Ref<finishposition> position;
    platform::Ref<Lapcounter> lapcounteron;
    std::string countdownText;

    static void reflect(platform::Reflect<testtimer>& r);

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(platform::Collider& race) override;

    void offkin();
    void levelcomp();
    void Pause();
    void resume();
    void next();
    void restart();
    void mainmenu();
    // Starts the countdown routine ("3", "2", "1", "Go!!!" with the controls, each for a second,
    // then empty); the start step runs it once.
    void Countdown();

  private:
    void setUpTrack(int32_t track, int32_t mode);
    void showRivals(int32_t mode, int32_t level);
    void countUp();
    void showCountUp();
    void paintBody();
    void showTrophy();
    platform::Routine countdown();
    bool finished_ = false;  // the finish was crossed (latched for the race)
    bool paid_ = false;
    bool paintLogged_ = false;
    bool trophyLogged_ = false;
};

}  // namespace game
