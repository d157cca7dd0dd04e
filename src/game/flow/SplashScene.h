#pragma once
// SplashScene: the mission game's splash. LoadScene (called by the splash's own content) waits
// 3 s of game time and then loads the next scene of the list in the background.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"

namespace game {

class SplashScene : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<SplashScene>& r);

    void LoadScene();
    platform::Routine LoadNext();
};

}  // namespace game
