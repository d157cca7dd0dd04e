#pragma once
// GhostCar: the racing game's ghost. It records the player's car over the race (its pose, with the
// game time from the start of the race scene, in every frame where the pose changed and at least
// `interval` seconds after the last one, and at the moment it crosses the finish) and, when the race is paid,
// keeps that run as the race's best if it crossed the finish sooner than the kept one (or none was kept).
// While a best run of the chosen race is kept and the player's setting shows ghost cars, a copy of `ghost` (a
// see-through body with no collider, so it touches nothing) follows that run on the same clock: it stands on
// the grid, leaves with the release and stops where the run stopped.
//
// A race is named by the controller the menu chose: "level-L" for level L (1 to 10) of the level
// race, "track-T-mode-M" for the single race (M 1) and the lap race (M 2) on track T. The free run
// and other choices are never paid, so they keep nothing; they show no ghost either.
//
// The race controllers report the finish and the payment (finished, paid).
#include <string>
#include <vector>

#include "game/racing/GhostRun.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class GhostCar : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> car;  // the player's car (the race controller's, when set)
    platform::Template ghost;                 // the look of the ghost
    float interval = 0.0f;                    // least game time between recorded poses, seconds

    static void reflect(platform::Reflect<GhostCar>& r);

    void start() override;
    void update() override;

    // The player's car crossed the finish: the run ends here.
    void finished();
    // The race paid: keep the run when it is the best.
    void paid();

    // The kept run's name for the race chosen now, or "" when this race keeps none.
    static std::string raceName();
    // The one in the running scene, or null.
    static GhostCar* find();

    const racing::GhostRun& best() const { return best_; }
    const racing::GhostRun& run() const { return run_; }

  private:
    void record();

    std::string race_;
    racing::GhostRun best_;
    racing::GhostRun run_;
    float clock_ = 0.0f;
    float next_ = 0.0f;
    bool recording_ = true;
    platform::Ref<platform::GameObject> shown_;
};

}  // namespace game
