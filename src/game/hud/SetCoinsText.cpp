#include "game/hud/SetCoinsText.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void SetCoinsText::reflect(Reflect<SetCoinsText>& r) {
    r.field("myText", &SetCoinsText::myText);
}

void SetCoinsText::start() {
    myText = getComponent<Text>();
}

void SetCoinsText::update() {
    myText->text = std::to_string(keys::Cash.get());
}

}  // namespace game
