/*
 * Fills the Text on its own object once; an absent key reads as "" and blanks the label.
 */
#include "game/flow/SetLevelName.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void SetLevelName::reflect(Reflect<SetLevelName>& r) {
    r.field("myText", &SetLevelName::myText);
}

void SetLevelName::start() {
    myText = getComponent<Text>();
    myText->text = keys::LevelName.get();
}

}  // namespace game
