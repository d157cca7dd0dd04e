/*
 * Adds no fields of its own; the label reference is inherited from KeyLabel's table.
 */
#include "game/hud/SetCoinsText.h"

namespace game {

void SetCoinsText::reflect(platform::Reflect<SetCoinsText>& r) {
    r.inherit<KeyLabel>();
}

}  // namespace game
