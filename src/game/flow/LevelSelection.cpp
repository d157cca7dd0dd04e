/*
 * Builds the mission list in start() and ties it to the stored selection. start() first shows
 * entry 0, then opens or locks each entry against the LevelsCleared key, and last selects the
 * stored mission. Clicks and that last step go through MissionSelected(), which updates both the
 * keys and the screen, so the two agree for an index inside the list.
 */
#include "game/flow/LevelSelection.h"

#include "game/flow/ProgressKeys.h"
#include "platform/ui/Button.h"

namespace game {

using namespace platform;

void ButtonElements::reflect(Reflect<ButtonElements>& r) {
    r.field("myBtn", &ButtonElements::myBtn)
        .field("GraphicsImage", &ButtonElements::GraphicsImage)
        .field("LockTexture", &ButtonElements::LockTexture)
        .field("LevelName", &ButtonElements::LevelName)
        .field("MissionObjective", &ButtonElements::MissionObjective);
}

void LevelSelection::reflect(Reflect<LevelSelection>& r) {
    r.field("Level_Name", &LevelSelection::Level_Name)
        .field("Level_Objective", &LevelSelection::Level_Objective)
        .field("Buttons_Textures", &LevelSelection::Buttons_Textures)
        .op("MissionSelected", &LevelSelection::MissionSelected)
        .op("InitializeStarsandTicks", &LevelSelection::InitializeStarsandTicks)
        .validate([](const LevelSelection& s) -> std::optional<Invalid> {
            // start() takes entry 0 unconditionally, so an empty list has to be refused.
            if (!s.Buttons_Textures.empty()) return std::nullopt;
            return Invalid{"Buttons_Textures", "needs at least one mission entry"};
        });
}

void LevelSelection::start() {
    const ButtonElements& first = Buttons_Textures.at(0);
    first.GraphicsImage->setActive(true);
    Level_Name->text = first.LevelName;
    Level_Objective->text = first.MissionObjective;
    keys::LevelName.set(first.LevelName);
    keys::LevelObjective.set(first.MissionObjective);

    for (size_t j = 0; j < Buttons_Textures.size(); ++j) {
        const ButtonElements& entry = Buttons_Textures[j];
        keys::LevelsCleared.set(kUnlockedUpTo);
        const auto index = static_cast<int32_t>(j);
        // The test includes the limit: with 34 stored, index 34 gets a handler and index 35 shows
        // its lock.
        if (index <= keys::LevelsCleared.get()) {
            entry.LockTexture->setActive(false);
            // The handler holds the list by reference: a button that outlives it does nothing.
            entry.myBtn->requireComponent<Button>().onClick.addListener(
                [self = Ref<LevelSelection>(this), index] {
                    if (self) self->MissionSelected(index);
                });
        } else {
            entry.LockTexture->setActive(true);
        }
    }
    // Replaces the texts of entry 0 shown above with the stored mission's, and writes a corrected
    // index back to the key.
    MissionSelected(listedMission());
}

int32_t LevelSelection::listedMission() const {
    const int32_t stored = keys::MissionSelected.get();
    const bool listed = stored >= 0 && static_cast<size_t>(stored) < Buttons_Textures.size();
    return listed ? stored : 0;
}

void LevelSelection::MissionSelected(int32_t k) {
    keys::MissionSelected.set(k);
    // The key is already written at this point: an index outside the list stays stored while the
    // texts and picture keep their last state, and listedMission() turns it into 0 when read.
    if (k < 0 || static_cast<size_t>(k) >= Buttons_Textures.size()) return;
    const ButtonElements& entry = Buttons_Textures[static_cast<size_t>(k)];
    keys::LevelName.set(entry.LevelName);
    keys::LevelObjective.set(entry.MissionObjective);
    Level_Name->text = entry.LevelName;
    Level_Objective->text = entry.MissionObjective;
    entry.GraphicsImage->setActive(true);
}

void LevelSelection::InitializeStarsandTicks() {
    // Stores 0, 1, ... "LevelsCleared" in turn: only the last write remains.
    const int32_t cleared = keys::LevelsCleared.get();
    // With 34 stored this selects 34; the texts and picture are not refreshed.
    if (cleared >= 0) keys::MissionSelected.set(cleared);
}

}  // namespace game
