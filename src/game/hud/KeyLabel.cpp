/*
 * Subclasses supply the key through shown(); the object needs a Text, which start fetches before
 * update writes to it.
 */
#include "game/hud/KeyLabel.h"

namespace game {

using namespace platform;

void KeyLabel::reflect(Reflect<KeyLabel>& r) {
    r.field("myText", &KeyLabel::myText);
}

void KeyLabel::start() {
    myText = getComponent<Text>();
}

void KeyLabel::update() {
    myText->text = std::to_string(shown().get());
}

}  // namespace game
