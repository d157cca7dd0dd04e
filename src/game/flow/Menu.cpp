/*
 * Drives a panel through its animator: setIsOpen only sets a parameter, and update() allows input
 * once the animation has reached its open state. The free functions switch panels for the
 * controllers, which own the current reference.
 */
#include "game/flow/Menu.h"

namespace game {

using namespace platform;

void Menu::reflect(Reflect<Menu>& r) {
    r.field("_animator", &Menu::_animator).field("_canvasGroup", &Menu::_canvasGroup);
}

void Menu::awake() {
    _animator = getComponent<Animator>();
    _canvasGroup = getComponent<CanvasGroup>();
}

void Menu::update() {
    const bool open = _animator->currentStateName(0) == "Open";
    _canvasGroup->interactable = open;
    _canvasGroup->blocksRaycasts = open;
}

bool Menu::isOpen() const {
    return _animator->getBool("isOpen");
}

void Menu::setIsOpen(bool open) {
    _animator->setBool("isOpen", open);
}

void openIfAlive(const Ref<Menu>& menu) {
    if (menu) menu->setIsOpen(true);
}

void closeIfAlive(const Ref<Menu>& menu) {
    if (menu) menu->setIsOpen(false);
}

void showMenu(Ref<Menu>& current, const Ref<Menu>& menu) {
    if (!current) return;
    // Must come before the reassignment, which drops the old panel. If both are the same panel, as
    // in MenuManger::start, it ends open.
    current->setIsOpen(false);
    current = menu;
    current->setIsOpen(true);
}

void showOtherMenu(Ref<Menu>& current, const Ref<Menu>& menu) {
    if (!current) return;
    current = menu;
    current->setIsOpen(true);
}

}  // namespace game
