/*
 * The lock is requested again on every update, so a release made elsewhere lasts only until the
 * next one.
 */
#include "game/hud/CursorLockHide.h"

#include "platform/input/Input.h"

namespace game {

using namespace platform;

void CursorLockHide::start() {
    Input::setCursorVisible(false);
}

void CursorLockHide::update() {
    Input::setCursorLockState(CursorLockMode::Locked);
}

}  // namespace game
