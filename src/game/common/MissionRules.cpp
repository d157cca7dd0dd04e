/*
 * Holds the rule rows in one table and finds a scene's row by a linear search on its name. The
 * active scene is looked up on each missionRules call, so the answer follows scene changes. The
 * scenesWhere functions turn the same rows into name lists, as InstantiateEnemies::reflect uses to
 * exempt scenes from a required field.
 */
#include "game/common/MissionRules.h"

#include "platform/scene/SceneManager.h"

namespace game {

namespace {

std::vector<MissionRules>& rows() {
    // Built on first use, so it is ready whichever caller comes first. A rule left out of a row
    // takes its default from the struct, and the named members must follow the struct's
    // declaration order.
    static std::vector<MissionRules> all = {
        {.scene = "Level3", .targetOpensFinish = true},
        {.scene = "Level4",
         .shotPersonRuns = false,
         .targetLeavesOnlyRagdoll = true,
         .targetDropsGun = true,
         .targetKillCamera = false,
         .carKillsPerson = true,
         .mapMovesOn = true,
         .pistolMovesMap = true},
        {.scene = "Level5", .targetStartsChase = true, .mapMovesOn = true},
        {.scene = "Level6",
         .targetKillCamera = false,
         .policeCars = true,
         .carKillsPerson = true,
         .mapMovesOn = true,
         .crashCameraBlast = true,
         .crashCameraLoses = true},
        {.scene = "Level7", .mapMovesOn = true, .crashCameraOnBarrel = true},
        {.scene = "Level8", .crashCameraLoses = true},
        {.scene = "Level9", .shotsHitEnemies = true, .farEnemyHoldsFire = true, .finishMakesBossStand = true},
        {.scene = "Level10", .parkingPlaysSound = true},
        {.scene = "Level11", .targetLeavesOnlyRagdoll = true, .targetKillCamera = false},
        {.scene = "Level12",
         .targetLeavesOnlyRagdoll = true,
         .targetDropsMoney = true,
         .targetKillCamera = false,
         .shotsHitEnemies = true,
         .runOverEnemyLoses = true,
         .spawnerOpensFinish = false},
        {.scene = "Level13",
         .mapMovesOn = true,
         .oneRamWreck = true,
         .wreckLoses = true,
         .chaseArrivalWins = true},
        {.scene = "Level14", .shotsHitEnemies = true},
        {.scene = "Level15", .oneRamWreck = true},
    };
    return all;
}

}  // namespace

const std::vector<MissionRules>& missionRuleRows() {
    return rows();
}

const MissionRules& missionRulesFor(std::string_view scene) {
    // Static because a reference to it is returned.
    static const MissionRules none{};
    for (const MissionRules& row : rows())
        if (row.scene == scene) return row;
    return none;
}

const MissionRules& missionRules() {
    return missionRulesFor(platform::SceneManager::activeSceneName());
}

std::vector<std::string> scenesWhere(std::initializer_list<bool MissionRules::*> rules) {
    std::vector<std::string> out;
    for (const MissionRules& row : rows())
        for (bool MissionRules::*rule : rules)
            if (row.*rule) {
                out.emplace_back(row.scene);
                // Leaves the inner loop so that a scene matching several rules is listed once.
                // Asking for oneRamWreck and wreckLoses gives Level13, which sets both, and
                // Level15.
                break;
            }
    return out;
}

std::vector<std::string> scenesWhereNot(bool MissionRules::*rule) {
    std::vector<std::string> out;
    // Only scenes with a row can appear. For spawnerOpensFinish the built-in rows give just
    // Level12.
    for (const MissionRules& row : rows())
        if (!(row.*rule)) out.emplace_back(row.scene);
    return out;
}

void addMissionRules(const MissionRules& row) {
    for (MissionRules& old : rows())
        if (old.scene == row.scene) {
            // Replaces the whole row: rules not set in the new one fall back to their defaults and
            // are not merged from the old one.
            old = row;
            return;
        }
    // Growing the vector can move the rows, so a reference obtained earlier from missionRulesFor
    // must not be used after this.
    rows().push_back(row);
}

}  // namespace game
