#pragma once
// gamplaymanager: the controller of the panels inside a mission scene. The mission state manager
// opens the outcome panels through it; the player leaves them through its buttons (Replay, Resume,
// Next, Main menu), each of which passes its own panel as `current_menu`.
#include <memory>

#include "game/flow/Menu.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneManager.h"

namespace game {

class gamplaymanager : public platform::Behaviour {
  public:
    // The background load started by Replay, Next or Main menu; followed by LoadingPercentage2.
    static inline std::shared_ptr<platform::AsyncOperation> async1;

    platform::Ref<Menu> CurrentMenu;
    platform::Ref<Menu> gamplaymenu;
    platform::Ref<Menu> loadingmenu;
    platform::Ref<platform::GameObject> canvasMain;

    static void reflect(platform::Reflect<gamplaymanager>& r);

    void start() override;

    void ShowMenu(platform::Ref<Menu> menu);
    void Showothermenu(platform::Ref<Menu> menu);
    void OtherMenuopen(platform::Ref<Menu> othermenu);
    void OtherMenu(platform::Ref<Menu> othermenu);

    void Replay(platform::Ref<Menu> current_menu);
    void Resume(platform::Ref<Menu> current_menu);
    void Next(platform::Ref<Menu> current_menu);
    void Mainmenu(platform::Ref<Menu> current_menu);

    void loadlevel();
    void loadnextlevel();
    void levelMenu();
    void MoreApps();
};

// The panel group of a scene object (the main HUD canvas); a missing object or group stops the
// calling step.
platform::CanvasGroup& panelGroupOf(const platform::Ref<platform::GameObject>& object);
// Alpha 1, interactable and blocking input again.
void showPanelGroup(const platform::Ref<platform::GameObject>& object);
// Alpha 0, not interactable, not blocking input.
void hidePanelGroup(const platform::Ref<platform::GameObject>& object);
// With "vol" 0 (sound on) the listener volume goes back to 1.
void restoreVolumeIfSoundOn();

}  // namespace game
