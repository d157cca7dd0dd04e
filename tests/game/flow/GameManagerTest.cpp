// The mission state manager: the outcome flags handled once per run and in priority order (lost >
// cleared > paused), the reward and progress by scene number, the advert flags, and the pause.
#include <gtest/gtest.h>

#include "engine/HeadlessServices.h"
#include "engine/audio/HeadlessAudio.h"
#include "game/FlowWorld.h"
#include "game/common/SoundEffects.h"
#include "game/flow/GameManager.h"
#include "game/flow/LossReason.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/device/BusyIndicator.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/store/Prefs.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;
using flow_support::FlowWorld;
using game::GameManager;

namespace {

// Tests raise the static outcome flags by hand and then advance one frame, in which the manager
// reacts to them.
class GameManagerTest : public ::testing::Test {
  protected:
    FlowWorld w;
    // The frame after the load matters: the manager's start steps lower the outcome flags, so a
    // flag raised before run() would be lost. Tests therefore raise theirs afterwards.
    void run(int scene) {
        w.loadYaml(flow_support::missionScene(scene));
        w.frames(1);  // start steps
    }
    std::vector<std::string> heard() { return engine::headlessAudio(w.world())->clipsSince(0, true); }
    CanvasGroup& hud() { return w.get<CanvasGroup>("Canvas/HUD"); }
};

TEST_F(GameManagerTest, StartResetsTheRunTheFlagsAndTheAdvertKeys) {
    // Every key and flag begins at the opposite of its expected value, so a zero or false
    // afterwards proves that the start reset it and not that it was never written.
    Prefs::setInt("adss_pause", 1);
    Prefs::setInt("adss_clear", 1);
    Prefs::setInt("adss_gameover", 1);
    Prefs::setInt("ShowAdmobInterstitial", 1);
    Prefs::setInt("Load", 1);
    Prefs::setInt("Showinterstitial", 1);
    GameManager::GameOver = GameManager::LevelCleared = GameManager::GamePaused = true;
    Time::setTimeScale(0.5f);
    w.loadYaml(flow_support::missionScene(7));
    w.frames(1);
    EXPECT_FALSE(GameManager::GameOver);
    EXPECT_FALSE(GameManager::LevelCleared);
    EXPECT_FALSE(GameManager::GamePaused);
    EXPECT_TRUE(GameManager::PauseOnce);
    for (const char* k : {"adss_pause", "adss_clear", "adss_gameover", "ShowAdmobInterstitial", "Load"})
        EXPECT_EQ(Prefs::getInt(k), 0) << k;
    EXPECT_EQ(Prefs::getInt("Showinterstitial"), 1) << "never reset by the game";
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    auto& gm = w.get<GameManager>("Manager");
    EXPECT_TRUE(gm.LevelClearedOnce);
    EXPECT_TRUE(gm.GameOverOnce);
    // The scene's own AudioSource on the manager's object is picked up at start, so the field
    // needs no entry in the scene data.
    EXPECT_EQ(gm.audio.get(), w.at("Manager").getComponent<AudioSource>());
    // The panel controller opened the HUD panel.
    EXPECT_TRUE(w.panelOpen("Canvas/HUD/Controls"));
}

// Scene number 7 stands for progress 7 - 2 = 5, which replaces the stored 2. The reward adds 200
// to the 50 already in Cash, while LevelScore ends at 100.
TEST_F(GameManagerTest, AClearPaysOnceAndRecordsProgressByTheSceneNumber) {
    run(7);
    Prefs::setInt("LevelsCleared", 2);
    Prefs::setInt("Cash", 50);
    GameManager::LevelCleared = true;
    w.frames(1);
    EXPECT_EQ(Prefs::getInt("Cash"), 250);
    EXPECT_EQ(Prefs::getInt("LevelScore"), 100);
    EXPECT_EQ(Prefs::getInt("LevelsCleared"), 5);
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 5);
    EXPECT_EQ(Prefs::getInt("adss_clear"), 1);
    EXPECT_FALSE(GameManager::LevelCleared) << "the request is consumed";
    EXPECT_TRUE(w.logged("LevelCleared"));
    EXPECT_TRUE(w.panelOpen("Canvas/Cleared"));
    EXPECT_FALSE(w.panelOpen("Canvas/HUD/Controls"));
    EXPECT_EQ(hud().alpha, 0.0f);
    EXPECT_FALSE(hud().interactable);
    EXPECT_FALSE(hud().blocksRaycasts);
    EXPECT_TRUE(Input::cursorVisible());
    EXPECT_EQ(Input::cursorLockState(), CursorLockMode::None);
    EXPECT_EQ(heard(), (std::vector<std::string>{"cheer"})) << "the player's sound-effect player";

    // A second raise in the same run replays only the sound.
    GameManager::LevelCleared = true;
    // The flag was consumed by the first clear, so raising it again does reach the manager.
    // LevelClearedOnce is what keeps the reward from being paid twice: Cash stays at 250 while the
    // cheer plays again.
    w.frames(1);
    EXPECT_EQ(Prefs::getInt("Cash"), 250);
    EXPECT_EQ(Prefs::getInt("LevelScore"), 100);
    EXPECT_EQ(heard(), (std::vector<std::string>{"cheer", "cheer"}));
}

TEST_F(GameManagerTest, ProgressNeverGoesDownButTheSelectionFollowsTheScene) {
    // Scene 3 gives 3 - 2 = 1, below the stored 2. LevelsCleared keeps the larger value, but
    // MissionSelected is written without that comparison and becomes 1.
    run(3);
    Prefs::setInt("LevelsCleared", 2);
    GameManager::LevelCleared = true;
    w.frames(1);
    EXPECT_EQ(Prefs::getInt("LevelsCleared"), 2);
    EXPECT_EQ(Prefs::getInt("MissionSelected"), 1);
}

TEST_F(GameManagerTest, ALossWinsOverAClearRaisedInTheSameFrameAndIsHandledOnce) {
    run(7);
    // Both flags go up before the same frame, so the result depends on the order in which the
    // manager tests them and not on which was raised first.
    GameManager::GameOver = true;
    GameManager::LevelCleared = true;
    w.frames(1);
    EXPECT_TRUE(w.logged("Gameover"));
    EXPECT_FALSE(w.logged("LevelCleared"));
    EXPECT_EQ(Prefs::getInt("Cash"), 0) << "no reward";
    EXPECT_EQ(Prefs::getInt("adss_gameover"), 1);
    EXPECT_EQ(Prefs::getInt("adss_clear"), 0);
    // A handled clear lowers its flag, so finding it still raised shows that the clear branch was
    // not entered at all.
    EXPECT_TRUE(GameManager::LevelCleared) << "not looked at while the run is lost";
    EXPECT_TRUE(w.panelOpen("Canvas/Lost"));
    EXPECT_FALSE(w.panelOpen("Canvas/HUD/Controls"));
    EXPECT_EQ(hud().alpha, 0.0f);
    EXPECT_FALSE(hud().blocksRaycasts);
    EXPECT_EQ(heard(), (std::vector<std::string>{"fanfare"})) << "the manager's own sound-effect player";

    // The log is emptied so that a "Gameover" found after the next five frames could only come
    // from a second handling. The single sound in the list checks the same thing from the audio
    // side.
    Log::clear();
    w.frames(5);
    EXPECT_FALSE(w.logged("Gameover"));
    EXPECT_EQ(heard().size(), 1u);
}

// The cause of a loss is the first raiser's; a watch that fails on a decided run names none, and
// the next run starts without one.
TEST_F(GameManagerTest, TheLossKeepsTheCauseOfItsFirstRaiser) {
    run(7);
    // watchFails raises GameOver and stores "clock". The later lose call finds a cause already set
    // and leaves it in place.
    GameManager::watchFails("clock");
    GameManager::lose("shotDead");
    EXPECT_TRUE(GameManager::GameOver);
    EXPECT_EQ(GameManager::lossCause, "clock");
    // Loading the mission again and running its start steps is what empties lossCause. Without
    // this the next checks would still see "clock".
    w.loadYaml(flow_support::missionScene(7));
    w.frames(1);
    EXPECT_EQ(GameManager::lossCause, "");
    // No frame runs after this line, so the clear flag stays up and marks the run as decided.
    // watchFails then does nothing, whereas lose ignores the flag and records its cause.
    GameManager::LevelCleared = true;
    GameManager::watchFails("escaped");
    EXPECT_FALSE(GameManager::GameOver);
    EXPECT_EQ(GameManager::lossCause, "");
    GameManager::lose("runOver:Marco");
    EXPECT_EQ(GameManager::lossCause, "runOver:Marco") << "a fatal act loses also a decided run";
}

// The lost panel's text: the cause's own, else its kind's (before ':'), else nothing.
TEST(LossReason, TextForACauseFallsBackToItsKind) {
    // The lookup needs no world or scene, only the table. "runOver:Marco" matches its own row,
    // "runOver:Rosa" has none and is cut to "runOver", and "arrested" matches neither way and
    // gives an empty text.
    game::LossReason reason;
    reason.reasons = {
        {"runOver", "Someone was run over."}, {"runOver:Marco", "Marco was run over."}, {"clock", "Time."}};
    const std::pair<const char*, const char*> cases[] = {
        {"runOver:Marco", "Marco was run over."},
        {"runOver:Rosa", "Someone was run over."},
        {"runOver", "Someone was run over."},
        {"clock", "Time."},
        {"clock:late", "Time."},
        {"arrested", ""},
        {"", ""},
    };
    for (const auto& [cause, text] : cases) EXPECT_EQ(reason.textFor(cause), text) << cause;
}

TEST_F(GameManagerTest, BackKeyDuringTheLostPanelFreezesTimeButOpensNoPausePanel) {
    run(7);
    GameManager::GameOver = true;
    w.frames(1);
    // The key is still read after a loss, so the time scale and GamePaused change. The lost state
    // is handled ahead of the paused one, so the pause panel and the pause adverts are never
    // reached, even three frames later.
    w.input().pressKey(KeyCode::Escape);
    w.frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), GameManager::kPausedTimeScale);
    EXPECT_TRUE(GameManager::GamePaused);
    w.frames(3);
    EXPECT_FALSE(w.panelOpen("Canvas/Pause"));
    EXPECT_EQ(Prefs::getInt("adss_pause") + Prefs::getInt("ShowAdmobInterstitial"), 0);
}

TEST_F(GameManagerTest, PauseHoldsTheGameAndRaisesTheAdvertsOncePerPause) {
    // RemoveAds governs only the Showinterstitial key: 0 lets a pause raise it and 1 keeps it at
    // 0. The two randomly picked adverts are expected in both cases.
    struct Case {
        int removeAds;
        int showInterstitial;
    };
    for (Case c : {Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.removeAds);
        // The second case would otherwise inherit the advert keys raised by the first, and its
        // expected 0 for Showinterstitial would fail.
        Prefs::deleteAll();
        Prefs::setInt("RemoveAds", c.removeAds);
        run(7);
        // Starting from full volume makes the later 0 attributable to the pause.
        AudioListener::setVolume(1.0f);
        w.input().pressKey(KeyCode::Escape);
        w.frames(1);
        EXPECT_TRUE(GameManager::GamePaused);
        EXPECT_FLOAT_EQ(Time::timeScale(), GameManager::kPausedTimeScale);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
        EXPECT_TRUE(w.panelOpen("Canvas/Pause"));
        EXPECT_FALSE(w.panelOpen("Canvas/HUD/Controls"));
        EXPECT_EQ(hud().alpha, 0.0f);
        EXPECT_EQ(Prefs::getInt("Showinterstitial"), c.showInterstitial);
        // Exactly one of the two pause adverts, as the random pick says.
        auto& gm = w.get<GameManager>("Manager");
        // Rand_Numbers holds the pick: 0 raises adss_pause and 1 raises ShowAdmobInterstitial.
        // Reading it back lets the test check a random result exactly.
        EXPECT_EQ(Prefs::getInt("adss_pause"), gm.Rand_Numbers == 0 ? 1 : 0);
        EXPECT_EQ(Prefs::getInt("ShowAdmobInterstitial"), gm.Rand_Numbers == 1 ? 1 : 0);
        EXPECT_FALSE(GameManager::PauseOnce);

        // Still paused a while later: no second raise without a Resume.
        Prefs::setInt("adss_pause", 0);
        // The keys are put back to 0 while the game stays paused, so any new raise during the ten
        // frames would show. PauseOnce, lowered by the first frame of the pause, is what blocks
        // it.
        Prefs::setInt("ShowAdmobInterstitial", 0);
        Prefs::setInt("Showinterstitial", 0);
        w.frames(10);
        EXPECT_EQ(Prefs::getInt("adss_pause") + Prefs::getInt("ShowAdmobInterstitial") +
                      Prefs::getInt("Showinterstitial"),
                  0);
        // Resume re-arms the adverts for the next pause.
        w.get<game::gamplaymanager>("Manager").Resume(Ref<game::Menu>(w.get<game::Menu>("Canvas/Pause")));
        EXPECT_TRUE(GameManager::PauseOnce);
        // This pause comes through the method instead of the back key. It must raise the adverts
        // again because Resume has set PauseOnce.
        w.get<GameManager>("Manager").gamepause();
        w.frames(1);
        EXPECT_EQ(Prefs::getInt("adss_pause") + Prefs::getInt("ShowAdmobInterstitial"), 1);
        EXPECT_EQ(Prefs::getInt("Showinterstitial"), c.showInterstitial);
    }
}

TEST_F(GameManagerTest, BothPauseAdvertsArePickedOverManyPauses) {
    run(7);
    int pauseAdverts = 0, fullScreen = 0;
    // Both keys are zeroed each round, since a value left at 1 would be counted again. Each pause
    // then adds exactly 1 to one of the two counters, which is why they must total 40.
    for (int i = 0; i < 40; ++i) {
        Prefs::setInt("adss_pause", 0);
        Prefs::setInt("ShowAdmobInterstitial", 0);
        w.get<GameManager>("Manager").gamepause();
        w.frames(1);
        pauseAdverts += Prefs::getInt("adss_pause");
        fullScreen += Prefs::getInt("ShowAdmobInterstitial");
        // An empty menu reference is accepted here: there is no panel to close, but the pause
        // still ends and PauseOnce is armed for the next round.
        w.get<game::gamplaymanager>("Manager").Resume(Ref<game::Menu>());
        w.frames(1);
    }
    EXPECT_EQ(pauseAdverts + fullScreen, 40);
    // The bounds are loose on purpose of stability: if both picks are equally likely, five or
    // fewer out of 40 has a chance below one in a million.
    EXPECT_GT(pauseAdverts, 5);
    EXPECT_GT(fullScreen, 5);
}

TEST_F(GameManagerTest, QualityAndBusyButtons) {
    run(7);
    auto& gm = w.get<GameManager>("Manager");
    gm.Low_Quality();
    EXPECT_EQ(QualitySettings::qualityLevel(), 0);
    gm.Med_Quality();
    EXPECT_EQ(QualitySettings::qualityLevel(), 1);
    gm.High_Quality();
    EXPECT_EQ(QualitySettings::qualityLevel(), 2);
    gm.Load();
    EXPECT_TRUE(BusyIndicator::isRunning());
    EXPECT_EQ(BusyIndicator::style(), BusyIndicatorStyle::Large);
}

TEST_F(GameManagerTest, AMissingSoundPlayerStopsTheLossStepBeforeItsLastActions) {
    run(7);
    // Only the manager's own player is removed, the one that sounds on a loss. A frame passes
    // before the loss is raised, so the loss step meets a manager without it.
    platform::destroy(*w.at("Manager").getComponent<game::SoundEffects>());
    w.frames(1);
    GameManager::GameOver = true;
    w.frames(1);
    EXPECT_TRUE(w.logged("Gameover"));
    EXPECT_TRUE(w.panelOpen("Canvas/Lost"));
    // The checks pin down the order inside the loss step. The log line and the lost panel come
    // before the sound, while the advert key and the HUD's raycast blocking come after it, so
    // those two keep their old values.
    EXPECT_EQ(Prefs::getInt("adss_gameover"), 0) << "the step stopped at the missing sound player";
    EXPECT_TRUE(hud().blocksRaycasts);
}

}  // namespace

namespace {

// Each case changes one spot of a valid mission scene, and the load must fail with a message
// naming that field or need.
TEST(GameManagerContent, AMissionSceneWithoutItsPanelsOrHudIsRefused) {
    struct Case {
        std::string from, to;  // a change of the scene's GameManager line, or of the HUD
        const char* error;
    };
    const Case cases[] = {
        {"Manager: Manager, ", "", "GameManager.Manager"},
        {"Pause_Menu: Canvas/Pause, ", "", "GameManager.Pause_Menu"},
        {"Manager: Manager, canvasMain: Canvas/HUD}", "Manager: Manager}", "GameManager.canvasMain"},
        {"components: [CanvasGroup: {}]", "components: []", "needs an object with a CanvasGroup"}};
    for (const Case& c : cases) {
        FlowWorld w;
        std::string scene = flow_support::missionScene(7);
        // The search begins at the GameManager entry, so the same text earlier in the scene is not
        // changed by mistake. If the entry or the text is absent, find returns npos and the
        // assertion stops the test before replace could use it.
        const size_t at = scene.find(c.from, scene.find("- GameManager:"));
        ASSERT_NE(at, std::string::npos) << c.from;
        scene.replace(at, c.from.size(), c.to);
        auto err = w.tryLoadYaml(scene);
        ASSERT_TRUE(err) << c.error;
        EXPECT_NE(err->find(c.error), std::string::npos) << *err;
    }
}

}  // namespace
