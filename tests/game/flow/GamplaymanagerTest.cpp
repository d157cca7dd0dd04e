// The in-game panel controller and the panels: opening and closing through the animator, input
// only while fully open, the back key, and the outcome panels' buttons with their delayed loads.
#include <gtest/gtest.h>

#include "game/FlowWorld.h"
#include "game/flow/Escape_RecieveMsg.h"
#include "game/flow/GameManager.h"
#include "game/flow/gamplaymanager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Prefs.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;
using flow_support::FlowWorld;
using game::GameManager;
using game::gamplaymanager;
using game::Menu;

namespace {

// Drives the panel controller through a freshly loaded mission scene and checks panels, static
// flags and the load handle after each operation. The fixture loads scene 7 and runs one frame
// before the test body, so the start steps are already done and a current panel is set. `gm()` and
// `menu()` look their component up again on each call, so they stay usable after a test loads
// another scene. `press` goes through the registered operation table instead of calling the method
// directly, which also checks that the operation exists under that name.
class GamplaymanagerTest : public ::testing::Test {
  protected:
    FlowWorld w;
    void SetUp() override {
        w.loadYaml(flow_support::missionScene(7));
        w.frames(1);
    }
    gamplaymanager& gm() { return w.get<gamplaymanager>("Manager"); }
    Ref<Menu> menu(const std::string& path) { return Ref<Menu>(w.get<Menu>(path)); }
    // A panel's button: the controller's operation by name, given the panel.
    void press(const std::string& op, const std::string& panel) {
        const OpInfo* info = gm().type().op(op);
        // A fatal assertion returns only from this helper; the calling test carries on with its
        // next statement.
        ASSERT_NE(info, nullptr) << op;
        info->call(gm(), Value(menu(panel)));
    }
};

TEST_F(GamplaymanagerTest, APanelTakesInputOnlyOnceFullyOpen) {
    auto& pause = w.get<CanvasGroup>("Canvas/Pause");
    gm().OtherMenuopen(menu("Canvas/Pause"));
    w.frames(3);  // fading in (0.25 s)
    EXPECT_EQ(w.panelState("Canvas/Pause"), "Opening");
    EXPECT_FALSE(pause.interactable);
    EXPECT_FALSE(pause.blocksRaycasts);
    // 0.3 s outlasts the 0.25 s fade, so the animator has reached its final state before the
    // checks. The same margin is used for closing below.
    w.seconds(0.3f);
    EXPECT_EQ(w.panelState("Canvas/Pause"), "Open");
    EXPECT_TRUE(pause.interactable);
    EXPECT_TRUE(pause.blocksRaycasts);
    EXPECT_FLOAT_EQ(pause.alpha, 1.0f);
    gm().OtherMenu(menu("Canvas/Pause"));
    // The panel's step sees "Closing" in the frame after the animator left "Open".
    w.frames(2);
    EXPECT_EQ(w.panelState("Canvas/Pause"), "Closing");
    EXPECT_FALSE(pause.interactable);
    w.seconds(0.3f);
    EXPECT_FLOAT_EQ(pause.alpha, 0.0f);
}

TEST_F(GamplaymanagerTest, ShowMenuNeedsACurrentPanel) {
    // Showothermenu opens the new panel over the old one.
    gm().Showothermenu(menu("Canvas/Pause"));
    // The HUD controls were the current panel since the start step, and they stay open under the
    // new one.
    EXPECT_TRUE(w.panelOpen("Canvas/HUD/Controls"));
    EXPECT_TRUE(w.panelOpen("Canvas/Pause"));
    // ShowMenu closes the current one.
    gm().ShowMenu(menu("Canvas/Cleared"));
    // Pause closes because Showothermenu had made it the current panel; opening a panel with
    // OtherMenuopen is not what is tested here.
    EXPECT_FALSE(w.panelOpen("Canvas/Pause"));
    EXPECT_TRUE(w.panelOpen("Canvas/Cleared"));
    EXPECT_EQ(gm().CurrentMenu.get(), menu("Canvas/Cleared").get());
    // Without a current panel both do nothing, and nothing is remembered.
    gm().CurrentMenu = Ref<Menu>();
    gm().ShowMenu(menu("Canvas/Lost"));
    gm().Showothermenu(menu("Canvas/Lost"));
    EXPECT_FALSE(w.panelOpen("Canvas/Lost"));
    EXPECT_FALSE(gm().CurrentMenu);
}

TEST_F(GamplaymanagerTest, MissingOrDestroyedPanelsAreSkipped) {
    Ref<Menu> lost = menu("Canvas/Lost");
    platform::destroy(w.at("Canvas/Lost"));
    // After this frame the destroyed panel is gone and the Ref that pointed to it tests false. The
    // test thus covers two kinds of missing panel: a reference whose target died and one that was
    // never set.
    w.frames(1);
    ASSERT_FALSE(lost);
    gm().OtherMenuopen(lost);
    gm().OtherMenu(lost);
    gm().OtherMenuopen(Ref<Menu>());
    // The buttons skip a missing `current_menu` and still do the rest.
    gm().Resume(lost);
    EXPECT_TRUE(w.panelOpen("Canvas/HUD/Controls"));
    gm().Replay(Ref<Menu>());
    EXPECT_TRUE(w.panelOpen("Canvas/Loading"));
    // The current panel destroyed: ShowMenu does nothing.
    gm().CurrentMenu = lost;
    gm().ShowMenu(menu("Canvas/Pause"));
    EXPECT_FALSE(w.panelOpen("Canvas/Pause"));
}

TEST_F(GamplaymanagerTest, ButtonsRestoreTheVolumeOnlyWithSoundOn) {
    struct Case {
        const char* button;
        int vol;
        float volumeAfter;
    };
    // The columns show that a stored `vol` of 0 means sound on and 1 means sound off. Starting
    // from volume 0, Replay with `vol` 0 ends at 1 and with `vol` 1 stays at 0. Mainmenu stays at
    // 0 in both rows, so it never touches the volume.
    const Case cases[] = {{"Replay", 0, 1}, {"Replay", 1, 0}, {"Resume", 0, 1},   {"Resume", 1, 0},
                          {"Next", 0, 1},   {"Next", 1, 0},   {"Mainmenu", 0, 0}, {"Mainmenu", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " vol " + std::to_string(c.vol));
        // All state is set again in each pass because the button before it has changed it: muted,
        // paused, and with a clear request pending. Each expected change must therefore come from
        // this press.
        Prefs::setInt("vol", c.vol);
        AudioListener::setVolume(0.0f);
        Time::setTimeScale(GameManager::kPausedTimeScale);
        GameManager::GamePaused = true;
        GameManager::LevelCleared = true;
        const std::string op = c.button;
        press(op, "Canvas/Pause");
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.volumeAfter);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(GameManager::GamePaused);
        EXPECT_EQ(GameManager::LevelCleared, op == "Resume") << "Resume leaves a clear request alone";
        EXPECT_FALSE(w.panelOpen("Canvas/Pause"));
        // Replay, Next and Mainmenu leave a delayed load behind. Dropping it keeps pending loads
        // from piling up over the eight passes.
        gm().cancelInvoke();
    }
}

TEST_F(GamplaymanagerTest, ResumeShowsTheHudAgain) {
    w.get<GameManager>("Manager").gamepause();
    w.frames(1);
    auto& hud = w.get<CanvasGroup>("Canvas/HUD");
    ASSERT_EQ(hud.alpha, 0.0f);
    // Cleared by hand so that the true value checked below can come only from Resume.
    GameManager::PauseOnce = false;
    gm().Resume(menu("Canvas/Pause"));
    // No frame has run since the call, so Resume itself restores the HUD instead of leaving it to
    // a later step.
    EXPECT_EQ(hud.alpha, 1.0f);
    EXPECT_TRUE(hud.interactable);
    EXPECT_TRUE(hud.blocksRaycasts);
    EXPECT_TRUE(GameManager::PauseOnce);
    EXPECT_TRUE(w.panelOpen("Canvas/HUD/Controls"));
    w.frames(1);
    EXPECT_EQ(hud.alpha, 1.0f) << "no longer paused";
}

TEST_F(GamplaymanagerTest, OutcomeButtonsLoadInTheBackgroundOneSecondLater) {
    struct Case {
        const char* button;
        std::string scene;
        const char* logLine;
    };
    const Case cases[] = {
        {"Replay", "S7", nullptr}, {"Next", "S8", nullptr}, {"Mainmenu", "Menu", "In Main Menu Function"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The previous pass ended in another scene, so the mission scene is loaded again. Its
        // start step also empties the static handle, which the check before one second depends on.
        w.loadYaml(flow_support::missionScene(7));
        w.frames(1);
        const std::string op = c.button;
        press(op, "Canvas/Cleared");
        if (c.logLine) {
            EXPECT_TRUE(w.logged(c.logLine));
        }
        EXPECT_TRUE(w.panelOpen("Canvas/Loading"));
        // The two waits enclose the delay: at 0.95 s nothing has started, and at 1.05 s the handle
        // exists.
        w.seconds(0.95f);
        EXPECT_FALSE(gamplaymanager::async1) << "not before one second";
        w.seconds(0.1f);
        ASSERT_TRUE(gamplaymanager::async1);
        EXPECT_EQ(gamplaymanager::async1->sceneName(), c.scene);
        if (op == "Mainmenu") {
            EXPECT_TRUE(w.logged("LevelMenu"));
        }
        w.frames(5);
        EXPECT_EQ(SceneManager::activeSceneName(), c.scene);
        // The handle is static, so it can still be read after the scene that started the load has
        // been replaced.
        EXPECT_TRUE(gamplaymanager::async1->isDone());
    }
}

TEST_F(GamplaymanagerTest, NextFromTheLastSceneOfTheListGoesToTheMissionMenu) {
    // SplashScene is the last entry of the test list.
    w.loadYaml(flow_support::missionScene("SplashScene"));
    w.frames(1);
    // Guards the premise: if the list gained an entry after SplashScene, there would be a next
    // scene and the fallback would not be reached.
    ASSERT_EQ(SceneManager::activeSceneIndex(), SceneManager::sceneCount() - 1);
    // Called directly, without the button's one-second delay, so the handle is there at once.
    gm().loadnextlevel();
    ASSERT_TRUE(gamplaymanager::async1);
    EXPECT_EQ(gamplaymanager::async1->sceneName(), "Menu");
    EXPECT_FALSE(gamplaymanager::async1->failed());
    EXPECT_TRUE(w.logged("Next: no scene after \"SplashScene\"; loading the mission menu"));
    // Elsewhere Next plays the following scene.
    w.loadYaml(flow_support::missionScene(3));
    w.frames(1);
    gm().loadnextlevel();
    EXPECT_EQ(gamplaymanager::async1->sceneName(), "S4");
}

TEST_F(GamplaymanagerTest, StartForgetsTheLastLoad) {
    gm().loadlevel();
    ASSERT_TRUE(gamplaymanager::async1);
    w.frames(6);
    ASSERT_EQ(SceneManager::activeSceneName(), "S7");
    ASSERT_TRUE(gamplaymanager::async1->isDone());
    // The next mission scene's start step clears it and closes its loading panel.
    w.loadYaml(flow_support::missionScene(7));
    // The panel must be opened before the first frame. The start step runs in that frame, and only
    // a panel that is already open shows that it gets closed.
    gm().OtherMenuopen(menu("Canvas/Loading"));
    w.frames(1);
    EXPECT_FALSE(gamplaymanager::async1);
    EXPECT_FALSE(w.panelOpen("Canvas/Loading"));
}

TEST_F(GamplaymanagerTest, TheBackKeyClosesOnlyAnOpenPanelWithTheReceiver) {
    w.at("Canvas/Pause").addComponent<game::Escape_RecieveMsg>();
    w.at("Canvas/Cleared").addComponent<game::Escape_RecieveMsg>();
    // OtherMenuopen leaves other panels alone, so Pause and Lost are open together when the key
    // arrives. Only the receiver component tells them apart.
    gm().OtherMenuopen(menu("Canvas/Pause"));
    gm().OtherMenuopen(menu("Canvas/Lost"));  // no receiver
    w.frames(1);
    w.input().pressKey(KeyCode::Escape);
    w.frames(1);
    EXPECT_FALSE(w.panelOpen("Canvas/Pause"));
    EXPECT_TRUE(w.panelOpen("Canvas/Lost"));
    EXPECT_FALSE(w.panelOpen("Canvas/Cleared")) << "a closed panel stays closed";
    gm().OtherMenuopen(menu("Canvas/Cleared"));
    // Calls the receiver directly, with no key press and no frame, so closing does not depend on
    // the input step.
    w.get<game::Escape_RecieveMsg>("Canvas/Cleared").EscapeIsClicked();
    EXPECT_FALSE(w.panelOpen("Canvas/Cleared"));
}

}  // namespace
