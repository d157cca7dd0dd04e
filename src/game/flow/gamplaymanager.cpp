/*
 * Runs the panel buttons of a mission scene: resume, replay, next mission, back to the menu. The
 * buttons that leave the scene share one path: clear the GameManager flags, set time running, open
 * the loading panel, close the calling panel, then start the load through a delayed invoke. Every
 * load leaves its handle in async1, where its progress can be followed, and start clears that
 * handle when the next scene comes up. Resume loads nothing and only puts the running mission
 * back.
 */
#include "game/flow/gamplaymanager.h"

#include "game/flow/GameManager.h"
#include "game/flow/OutsideLinks.h"
#include "game/flow/ProgressKeys.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"

namespace game {

using namespace platform;

void gamplaymanager::reflect(Reflect<gamplaymanager>& r) {
    r.field("CurrentMenu", &gamplaymanager::CurrentMenu)
        .field("gamplaymenu", &gamplaymanager::gamplaymenu)
        .field("loadingmenu", &gamplaymanager::loadingmenu)
        .field("canvasMain", &gamplaymanager::canvasMain)
        .op("ShowMenu", &gamplaymanager::ShowMenu)
        .op("Showothermenu", &gamplaymanager::Showothermenu)
        .op("OtherMenuopen", &gamplaymanager::OtherMenuopen)
        .op("OtherMenu", &gamplaymanager::OtherMenu)
        .op("Replay", &gamplaymanager::Replay)
        .op("Resume", &gamplaymanager::Resume)
        .op("Next", &gamplaymanager::Next)
        .op("Mainmenu", &gamplaymanager::Mainmenu)
        .op("loadlevel", &gamplaymanager::loadlevel)
        .op("loadnextlevel", &gamplaymanager::loadnextlevel)
        .op("levelMenu", &gamplaymanager::levelMenu)
        .op("MoreApps", &gamplaymanager::MoreApps)
        .statics("async1", &gamplaymanager::async1, nullptr);
}

// The object must be set and must carry a CanvasGroup; the reference is followed without a test.
CanvasGroup& panelGroupOf(const Ref<GameObject>& object) {
    return object->requireComponent<CanvasGroup>();
}

void showPanelGroup(const Ref<GameObject>& object) {
    CanvasGroup& g = panelGroupOf(object);
    g.alpha = 1.0f;
    g.interactable = true;
    g.blocksRaycasts = true;
}

// All three values go together: alpha alone would make the group invisible but leave it taking
// input.
void hidePanelGroup(const Ref<GameObject>& object) {
    CanvasGroup& g = panelGroupOf(object);
    g.alpha = 0.0f;
    g.interactable = false;
    g.blocksRaycasts = false;
}

// An absent "vol" reads as 0, so sound counts as on until the player turns it off. With sound off,
// the volume is left as it is.
void restoreVolumeIfSoundOn() {
    if (keys::vol.get() == 0) AudioListener::setVolume(1.0f);
}

void gamplaymanager::start() {
    // The handle belongs to the class, not to one object, so it can still hold the load that
    // brought this scene in.
    async1.reset();
    loadingmenu->setIsOpen(false);
    // The time scale is global, so a pause in the scene before would otherwise carry over.
    Time::setTimeScale(1.0f);
    ShowMenu(CurrentMenu);
}

void gamplaymanager::ShowMenu(Ref<Menu> menu) {
    showMenu(CurrentMenu, menu);
}

void gamplaymanager::Showothermenu(Ref<Menu> menu) {
    showOtherMenu(CurrentMenu, menu);
}

void gamplaymanager::OtherMenuopen(Ref<Menu> othermenu) {
    openIfAlive(othermenu);
}

void gamplaymanager::OtherMenu(Ref<Menu> othermenu) {
    closeIfAlive(othermenu);
}

// Restarts the mission by loading the active scene again. The flags are static and outlive that
// load, so they are cleared here.
void gamplaymanager::Replay(Ref<Menu> current_menu) {
    GameManager::LevelCleared = false;
    GameManager::GamePaused = false;
    loadingmenu->setIsOpen(true);
    showPanelGroup(canvasMain);
    closeIfAlive(current_menu);
    restoreVolumeIfSoundOn();
    Time::setTimeScale(1.0f);
    // The delay leaves the loading panel on screen for a moment before the load begins.
    invoke(&gamplaymanager::loadlevel, 1.0f);
}

// LevelCleared stays untouched, since the same mission goes on.
void gamplaymanager::Resume(Ref<Menu> current_menu) {
    showPanelGroup(canvasMain);
    gamplaymenu->setIsOpen(true);
    closeIfAlive(current_menu);
    restoreVolumeIfSoundOn();
    GameManager::GamePaused = false;
    GameManager::PauseOnce = true;
    Time::setTimeScale(1.0f);
}

void gamplaymanager::Next(Ref<Menu> current_menu) {
    GameManager::LevelCleared = false;
    GameManager::GamePaused = false;
    Time::setTimeScale(1.0f);
    loadingmenu->setIsOpen(true);
    closeIfAlive(current_menu);
    restoreVolumeIfSoundOn();
    invoke(&gamplaymanager::loadnextlevel, 1.0f);
    Time::setTimeScale(1.0f);
}

void gamplaymanager::Mainmenu(Ref<Menu> current_menu) {
    GameManager::LevelCleared = false;
    GameManager::GamePaused = false;
    log("In Main Menu Function");
    Time::setTimeScale(1.0f);
    loadingmenu->setIsOpen(true);
    closeIfAlive(current_menu);
    invoke(&gamplaymanager::levelMenu, 1.0f);
}

void gamplaymanager::loadlevel() {
    async1 = SceneManager::loadSceneAsync(SceneManager::activeSceneIndex());
}

void gamplaymanager::loadnextlevel() {
    const int next = SceneManager::activeSceneIndex() + 1;
    // Indices run from 0: with 5 scenes, index 3 goes on to 4, while index 4 gives 5 and falls
    // back to the menu.
    if (next >= SceneManager::sceneCount()) {
        // The last scene of the list has no next one: go back to the mission menu instead.
        log("Next: no scene after \"" + SceneManager::activeSceneName() + "\"; loading the mission menu");
        async1 = SceneManager::loadSceneAsync("Menu");
        return;
    }
    async1 = SceneManager::loadSceneAsync(next);
}

void gamplaymanager::levelMenu() {
    log("LevelMenu");
    async1 = SceneManager::loadSceneAsync("Menu");
}

void gamplaymanager::MoreApps() {
    Application::openURL(links::kMoreApps);
}

}  // namespace game
