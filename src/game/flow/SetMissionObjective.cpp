/*
 * Fills the Text on its own object once, so a later change of the stored objective does not show.
 */
#include "game/flow/SetMissionObjective.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void SetMissionObjective::reflect(Reflect<SetMissionObjective>& r) {
    r.field("myText", &SetMissionObjective::myText);
}

void SetMissionObjective::start() {
    myText = getComponent<Text>();
    myText->text = keys::LevelObjective.get();
}

}  // namespace game
