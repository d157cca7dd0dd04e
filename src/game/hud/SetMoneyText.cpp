#include "game/hud/SetMoneyText.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void SetMoneyText::reflect(Reflect<SetMoneyText>& r) {
    r.field("myText", &SetMoneyText::myText);
}

void SetMoneyText::start() {
    myText = getComponent<Text>();
}

void SetMoneyText::update() {
    myText->text = std::to_string(keys::Money.get());
}

}  // namespace game
