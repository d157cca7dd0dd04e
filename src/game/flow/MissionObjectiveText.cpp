/*
 * Looks up the stored mission number in a fixed table on every update and writes the match to its
 * Text component, so a changed selection shows without any event.
 */
#include "game/flow/MissionObjectiveText.h"

#include "game/flow/ProgressKeys.h"
#include "platform/ui/Text.h"

namespace game {

using namespace platform;

void MissionObjectiveText::reflect(Reflect<MissionObjectiveText>&) {}

std::string_view MissionObjectiveText::objectiveFor(int32_t mission) {
    static constexpr std::string_view kTexts[] = {
        "Mission one Objective",   "Mission two Objective",    "Mission three Objective",
        "Mission four Objective",  "Mission five Objective",   "Mission six Objective",
        "Mission seven Objective", "Mission eight Objective",  "Mission nine Objective",
        "Mission ten Objective",   "Mission eleven Objective", "Mission twelve Objective"};
    if (mission < 1 || mission > 12) return {};
    // Missions count from 1 and the table from 0: mission 12 reads kTexts[11], while 0 and 13 were
    // turned away above.
    return kTexts[mission - 1];
}

void MissionObjectiveText::update() {
    const std::string_view text = objectiveFor(keys::MissionSelected.get());
    if (text.empty()) return;
    requireComponent<Text>().text = std::string(text);
}

}  // namespace game
