#pragma once
// HomeController: the mission game's home screen: play (the mission menu), the weapon store, the
// sound and music toggles, and back to the home screen of both games.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class HomeController : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<HomeController>& r);

    // Lifts the listener pause a race may have left behind on its way out.
    void start() override;

    void OnclickPlaybtn();
    void WeaponStore();
    void backtomainhome();
    void Sound();
    void Music();
};

}  // namespace game
