/*
 * Polls the back key in update() and closes the Menu on its own object if it is open; the button
 * operation closes it without that check.
 */
#include "game/flow/Escape_RecieveMsg.h"

#include "game/flow/Menu.h"
#include "platform/input/Input.h"

namespace game {

using namespace platform;

void Escape_RecieveMsg::reflect(Reflect<Escape_RecieveMsg>& r) {
    r.op("EscapeIsClicked", &Escape_RecieveMsg::EscapeIsClicked);
}

void Escape_RecieveMsg::update() {
    if (!Input::getKeyDown(KeyCode::Escape)) return;
    Ref<Menu> menu = getComponent<Menu>();
    if (menu->isOpen()) menu->setIsOpen(false);
}

void Escape_RecieveMsg::EscapeIsClicked() {
    requireComponent<Menu>().setIsOpen(false);
}

}  // namespace game
