#pragma once
// MainHomecontroller: the home screen of both games: the racing game's menu or the mission game.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class MainHomecontroller : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<MainHomecontroller>& r);

    // Lifts the listener pause a race may have left behind on its way out.
    void start() override;

    void carGameStart();
    void GangasterGameStart();
};

}  // namespace game
