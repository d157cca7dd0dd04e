#pragma once
// GameManager: the referee of one mission run. Mission scripts, enemies, the player's health and the
// mission clock raise its static outcome flags; every frame it looks at them and handles a loss or a
// clear exactly once per run (panels, closing sound, reward, progress, advert flags). It also
// freezes the game on pause and offers the quality and busy-indicator buttons.
#include <string>
#include <string_view>
#include "game/flow/Menu.h"
#include "game/flow/gamplaymanager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class GameManager : public platform::Behaviour {
  public:
    // The outcome flags, shared by every component of the running app.
    static inline bool GameOver = false;
    static inline bool continue_game = true;
    static inline bool LevelCleared = false;
    static inline bool GamePaused = false;
    static inline bool PauseOnce = false;
    // Why the run was lost, for the lost panel: named by the component that raised GameOver first
    // in this run ("clock", "runOver:Marco", ...); empty while the run is not lost.
    static inline std::string lossCause;

    // The time scale of the mission game's pause: near 0 but not 0.
    static constexpr float kPausedTimeScale = 0.00001f;

    float move = 0.0f;
    platform::Ref<Menu> Levelclear_menu;
    platform::Ref<Menu> Pause_Menu;
    platform::Ref<Menu> GameOver_Menu;
    platform::Ref<Menu> gameplaymenu;
    platform::Ref<gamplaymanager> Manager;
    bool LevelClearedOnce = false;
    bool GameOverOnce = false;
    platform::Ref<platform::AudioSource> audio;
    platform::Ref<platform::GameObject> canvasMain;
    platform::Ref<platform::GameObject> playerSounds;
    int32_t Rand_Numbers = 0;

    static void reflect(platform::Reflect<GameManager>& r);

    void start() override;
    void update() override;

    // How a run ends, for every mission script. A loss caused by the player's own fatal act
    // (running someone over, ramming a car the mission forbids, an arrest or a police crash, being
    // shot or blown up) raises GameOver at any time, also after the clear was paid: the loss then
    // takes over the screen. The mission's watches (clocks, distance bands, a fleeing target's
    // escape, a pursued car reaching its goal) stop once the run is decided and lose through
    // watchFails(). A clear is paid once (LevelClearedOnce), and a lost run never clears: the loss
    // is handled before any clear.
    //
    // Whether the run is decided for the watches: lost, cleared (paid), or its clear requested.
    static bool runDecided();
    // A watch ran out: the mission is lost for `cause`, unless the run is already decided.
    static void watchFails(std::string_view cause);
    // A fatal act: GameOver is raised; `cause` is kept unless the run was already lost.
    static void lose(std::string_view cause);

    void gamepause();
    void High_Quality();
    void Med_Quality();
    void Low_Quality();
    void Load();

  private:
    bool started_ = false;
    void handleLoss();
    void handleClear();
    void holdPause();
};

}  // namespace game
