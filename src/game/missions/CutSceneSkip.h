#pragma once
// CutSceneSkip: the skip control of the cut-scene cameras, on its on-screen button. While a kill
// camera, a crash camera or a talk's camera runs, the panel group on the own object is shown (the
// button can be clicked, and the key bound to it in the scene's KeyControls reaches the game);
// otherwise it is hidden. Skip() (the button's click, or `key` going down while the button is shown)
// ends the running camera the way its own end does: the camera's pending timed end is brought
// forward to now (GoBackToOriginalCamera of a kill or crash camera, RestoreThings of a talk, with
// the talk's second line dropped), so the end step runs where in the frame its own timed call would.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"

namespace game {

class CutSceneSkip : public platform::Behaviour {
  public:
    platform::KeyCode key = platform::KeyCode::Return;

    static void reflect(platform::Reflect<CutSceneSkip>& r);
    void update() override;

    void Skip();
    // Whether a cut-scene camera is running now.
    static bool running();
};

}  // namespace game
