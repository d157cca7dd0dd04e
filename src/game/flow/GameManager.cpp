/*
 * Runs one mission from start() to its outcome through static flags that update() polls. In each
 * frame a loss outranks a clear and a clear outranks a pause, and at most one of the three is
 * handled. lose() and watchFails() only set state; panels, HUD, rewards and most stored keys
 * change later, in the handler that update() picks. GameOverOnce, LevelClearedOnce and PauseOnce
 * keep one-time work from repeating while a flag stays up or is raised again, so start() must
 * re-arm them for each run.
 */
#include "game/flow/GameManager.h"

#include "game/common/SoundEffects.h"
#include "game/flow/ProgressKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/device/BusyIndicator.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/scene/SceneManager.h"

namespace game {

using namespace platform;

void GameManager::reflect(Reflect<GameManager>& r) {
    r.field("move", &GameManager::move)
        .field("Levelclear_menu", &GameManager::Levelclear_menu)
        .field("Pause_Menu", &GameManager::Pause_Menu)
        .field("GameOver_Menu", &GameManager::GameOver_Menu)
        .field("gameplaymenu", &GameManager::gameplaymenu)
        .field("Manager", &GameManager::Manager)
        .field("LevelClearedOnce", &GameManager::LevelClearedOnce)
        .field("GameOverOnce", &GameManager::GameOverOnce)
        .field("audio", &GameManager::audio)
        .field("canvasMain", &GameManager::canvasMain)
        .field("playerSounds", &GameManager::playerSounds)
        .field("Rand_Numbers", &GameManager::Rand_Numbers)
        .op("gamepause", &GameManager::gamepause)
        .op("High_Quality", &GameManager::High_Quality)
        .op("Med_Quality", &GameManager::Med_Quality)
        .op("Low_Quality", &GameManager::Low_Quality)
        .op("Load", &GameManager::Load)
        .statics("GameOver", &GameManager::GameOver, false)
        .statics("continue_game", &GameManager::continue_game, true)
        .statics("LevelCleared", &GameManager::LevelCleared, false)
        .statics("GamePaused", &GameManager::GamePaused, false)
        .statics("PauseOnce", &GameManager::PauseOnce, false)
        .statics("lossCause", &GameManager::lossCause, "")
        .holdsSceneToNeeds()
        .needsTagged("Player", "SoundEffects", "a cleared mission plays its sound on the player")
        // The panels, the panel controller and the HUD canvas are what a mission run is handled
        // with: a scene without one would pay a clear again on every raise.
        .validate([](const GameManager& g) -> std::optional<Invalid> {
            const std::pair<const char*, bool> required[] = {{"Levelclear_menu", bool(g.Levelclear_menu)},
                                                             {"Pause_Menu", bool(g.Pause_Menu)},
                                                             {"GameOver_Menu", bool(g.GameOver_Menu)},
                                                             {"gameplaymenu", bool(g.gameplaymenu)},
                                                             {"Manager", bool(g.Manager)},
                                                             {"canvasMain", bool(g.canvasMain)}};
            for (const auto& [field, set] : required)
                if (!set) return Invalid{field, "must be set"};
            // Checked after the loop because it goes through canvasMain, which must be known to be
            // set by then.
            if (!g.canvasMain->getComponent<CanvasGroup>())
                return Invalid{"canvasMain", "needs an object with a CanvasGroup"};
            return std::nullopt;
        });
}

namespace {
// A panel over the game shows and frees the pointer.
void freeCursor() {
    Input::setCursorVisible(true);
    Input::setCursorLockState(CursorLockMode::None);
}
}  // namespace

// Statics and stored keys outlive a scene, so a GameOver left by the last run would be handled in
// the first update() if it were not reset here. The time scale is also put back from a pause's
// near-zero value.
void GameManager::start() {
    Time::setTimeScale(1.0f);
    audio = getComponent<AudioSource>();
    GameOver = false;
    LevelCleared = false;
    GamePaused = false;
    lossCause.clear();
    keys::adss_pause.set(0);
    keys::adss_clear.set(0);
    keys::adss_gameover.set(0);
    keys::ShowAdmobInterstitial.set(0);
    keys::Load.set(0);
    LevelClearedOnce = true;
    GameOverOnce = true;
    PauseOnce = true;
    started_ = true;
}

// Tells the watches whether to stop. handleClear() drops LevelCleared, so a paid clear is
// recognised by a manager whose LevelClearedOnce is false; started_ is needed because that field
// is also false before start() has run.
bool GameManager::runDecided() {
    if (GameOver || LevelCleared) return true;
    return anyObjectOfType<GameManager>(
        [](const GameManager& manager) { return manager.started_ && !manager.LevelClearedOnce; });
}

void GameManager::watchFails(std::string_view cause) {
    if (!runDecided()) lose(cause);
}

void GameManager::lose(std::string_view cause) {
    // Must come before GameOver is raised, as the test keeps the first cause:
    // lose("runOver:Marco") followed by lose("clock") leaves "runOver:Marco".
    if (!GameOver) lossCause = cause;
    GameOver = true;
}

void GameManager::update() {
    // The back button freezes the game whatever the run is doing.
    if (Input::getKeyDown(KeyCode::Escape)) {
        Time::setTimeScale(kPausedTimeScale);
        GamePaused = true;
    }
    if (GameOver) {
        if (GameOverOnce) handleLoss();
        return;  // a lost run never looks at the other flags
    }
    if (LevelCleared) {
        handleClear();
        return;
    }
    if (GamePaused) holdPause();
}

// GameOver stays true after this, so clearing GameOverOnce is what stops the panels and the sound
// from running again on the next frame.
void GameManager::handleLoss() {
    Manager->OtherMenuopen(GameOver_Menu);
    Manager->OtherMenu(gameplaymenu);
    log("Gameover");
    GameOverOnce = false;
    CanvasGroup& hud = panelGroupOf(canvasMain);
    hud.alpha = 0.0f;
    hud.interactable = false;
    requireComponent<SoundEffects>().MissionCompleteSound();
    hud.blocksRaycasts = false;
    keys::adss_gameover.set(1);
}

void GameManager::handleClear() {
    log("LevelCleared");
    Ref<GameObject> player = findWithTag("Player");
    player->requireComponent<SoundEffects>().MissionCompleteSound();
    LevelCleared = false;  // the request is consumed; a later raise only replays the sound
    if (!LevelClearedOnce) return;
    // Scene index 7 gives 5: LevelsCleared rises to 5 only from a lower value, so replaying an
    // early mission keeps later progress, while MissionSelected is set to 5 either way.
    const int32_t scene = SceneManager::activeSceneIndex() - 2;
    keys::Cash.add(200);
    if (keys::LevelsCleared.get() < scene) keys::LevelsCleared.set(scene);
    keys::LevelScore.add(100);
    keys::adss_clear.set(1);
    hidePanelGroup(canvasMain);
    freeCursor();
    Manager->OtherMenuopen(Levelclear_menu);
    Manager->OtherMenu(gameplaymenu);
    keys::MissionSelected.set(scene);
    LevelClearedOnce = false;
}

// Repeats on each frame that reaches it while GamePaused is set, so a resume must drop GamePaused
// first, or the next frame freezes and mutes the game again.
void GameManager::holdPause() {
    freeCursor();
    Manager->OtherMenuopen(Pause_Menu);
    Manager->OtherMenu(gameplaymenu);
    Time::setTimeScale(kPausedTimeScale);
    AudioListener::setVolume(0.0f);
    hidePanelGroup(canvasMain);
    if (!PauseOnce) return;
    if (keys::RemoveAds.get() == 0) keys::Showinterstitial.set(1);
    // One advert flag is raised per pass: a draw of 0 sets adss_pause, another value
    // ShowAdmobInterstitial. PauseOnce then blocks this part until it is set again, as start()
    // does.
    Rand_Numbers = Random::range(0, 2);
    if (Rand_Numbers == 0)
        keys::adss_pause.set(1);
    else
        keys::ShowAdmobInterstitial.set(1);
    PauseOnce = false;
}

// Leaves the panel and the mute to holdPause(), which update() calls once no loss or clear is
// waiting.
void GameManager::gamepause() {
    Time::setTimeScale(kPausedTimeScale);
    GamePaused = true;
}

void GameManager::High_Quality() {
    QualitySettings::setQualityLevel(2, true);
}

void GameManager::Med_Quality() {
    QualitySettings::setQualityLevel(1, true);
}

void GameManager::Low_Quality() {
    QualitySettings::setQualityLevel(0, true);
}

// Shows the indicator only; no scene load begins here.
void GameManager::Load() {
    BusyIndicator::setStyle(BusyIndicatorStyle::Large);
    BusyIndicator::start();
}

}  // namespace game
