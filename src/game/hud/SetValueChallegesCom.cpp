/*
 * Joins two stored counts into one label on the object's own Text, fetched in start.
 */
#include "game/hud/SetValueChallegesCom.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void SetValueChallegesCom::reflect(Reflect<SetValueChallegesCom>& r) {
    r.field("myText", &SetValueChallegesCom::myText);
}

void SetValueChallegesCom::start() {
    myText = getComponent<Text>();
}

void SetValueChallegesCom::update() {
    // The mission is read once, so both counts belong to the same one.
    const int32_t m = keys::MissionSelected.get();
    myText->text = std::to_string(keys::CompletedChallenges(m).get()) + "/" +
                   std::to_string(keys::TotalChallenges(m).get());
}

}  // namespace game
