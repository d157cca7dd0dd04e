#pragma once
// AdvertService: the stand-in advertising service. It watches the advert flags of the store and
// "shows" an advert by writing one log line.
//
// Each per-frame step (real frames, also while the game is paused), for each flag in this order:
//   "adss_pause"            -> the pause advert        ("Advert: showing pause")
//   "ShowAdmobInterstitial" -> a full-screen advert    ("Advert: showing interstitial")
//   "Showinterstitial"      -> a full-screen advert    ("Advert: showing interstitial")
//   "adss_clear"            -> the mission-cleared one ("Advert: showing mission cleared")
//   "adss_gameover"         -> the game-over one       ("Advert: showing game over")
// when the flag reads 1, the advert is shown (one log line, `shown` + 1, `lastShown` = the flag's
// key) and the flag is set back to 0, so each raise shows exactly one advert.
// While "RemoveAds" reads 1 the two full-screen kinds are not shown, but their flags are still set
// back to 0 (`suppressed` + 1), so a raise from before the purchase never shows later. The pause,
// cleared and game-over adverts are not full-screen and still show.
// Flags holding any other value than 1 are left alone.
//
// Scenes get the service by carrying an object with this component; ensureInScene() adds one to
// the running scene from code (an object named "AdvertService") when the scene has none.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

class AdvertService : public platform::Behaviour {
  public:
    int32_t shown = 0;       // adverts shown since the component was created
    int32_t suppressed = 0;  // full-screen raises dropped because adverts are removed
    std::string lastShown;   // key of the flag of the last advert shown

    static void reflect(platform::Reflect<AdvertService>& r);

    void update() override;

    // The running scene's service, created on a new object if the scene has none.
    static AdvertService& ensureInScene();
};

}  // namespace kits
