#pragma once
// EnterReach: the enter button shows only while the player on foot has a vehicle within reach (the
// entering sequence's nearest enterable vehicle within its enterDistance). It sets only the alpha of
// the panel group on the own object: the button keeps taking taps, which enter nothing out of
// reach, as before.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class EnterReach : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<EnterReach>& r);
    void lateUpdate() override;
    // Whether the player is on foot with a vehicle within reach.
    static bool inReach();
};

}  // namespace game
