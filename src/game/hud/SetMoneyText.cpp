/*
 * Has no fields besides the label reference that KeyLabel's table supplies.
 */
#include "game/hud/SetMoneyText.h"

namespace game {

void SetMoneyText::reflect(platform::Reflect<SetMoneyText>& r) {
    r.inherit<KeyLabel>();
}

}  // namespace game
