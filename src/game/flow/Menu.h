#pragma once
// Menu: a UI panel that opens and closes through the "isOpen" parameter of its animator and takes
// input only while its animation is fully open (state "Open" on layer 0). Every screen of both
// games is built from these panels.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

class Menu : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::CanvasGroup> _canvasGroup;

    static void reflect(platform::Reflect<Menu>& r);

    void awake() override;
    // Clickable exactly while the panel's animation is in its "Open" state.
    void update() override;

    bool isOpen() const;
    void setIsOpen(bool open);
};

// Opens or closes a panel if it is set and alive; an empty or destroyed panel is skipped.
void openIfAlive(const platform::Ref<Menu>& menu);
void closeIfAlive(const platform::Ref<Menu>& menu);

// The panel switches of the panel controllers. Both need a current panel that is set and alive and
// do nothing (not even remember `menu`) otherwise. showMenu closes the current panel, makes `menu`
// current and opens it; showOtherMenu makes `menu` current and opens it over the old one.
void showMenu(platform::Ref<Menu>& current, const platform::Ref<Menu>& menu);
void showOtherMenu(platform::Ref<Menu>& current, const platform::Ref<Menu>& menu);

}  // namespace game
