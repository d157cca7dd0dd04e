#pragma once
// MissionRules: the rules a mission scene plays by that are not in its content, one row a scene,
// keyed by the scene's name. The mission scripts ask `missionRules()` for the running scene's row;
// a scene without a row plays by the default row. The scene needs of the components (what
// `streetline check` holds a mission scene to) are generated from the same rows, so a new mission
// is its content plus one row.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct MissionRules {
    std::string_view scene;

    // People on foot (MovingOnTerrain).
    bool shotPersonRuns = true;            // a shot person turns to its run point and runs
    bool targetLeavesOnlyRagdoll = false;  // a dying "Target": no kill camera, no map change
    bool targetDropsGun = false;           // ... and leaves a copy of its `gun`
    bool targetDropsMoney = false;         // ... and leaves a copy of its `money`
    bool targetKillCamera = true;          // a dying "Target" shows the kill camera and moves its markers
    bool targetOpensFinish = false;        // a dying "Target" switches on its `levelClearPoint`
    bool targetStartsChase = false;        // a dying "Target" sends its `setActiveCar` off, the chase begins
    bool policeCars = false;               // police cars hidden at the start, brought by the target's death
    bool carKillsPerson = false;           // a car that hits a walking person kills it
    bool mapMovesOn = false;               // the player's map markers move on during the mission

    // Combat.
    bool pistolMovesMap = false;     // picking up the pistol moves the map on
    bool shotsHitEnemies = false;    // shots at "Human2" and "Target" damage `EnemyAI`
    bool farEnemyHoldsFire = false;  // a shooter whose enemy is far holds fire
    bool runOverEnemyLoses = false;  // a car that runs over an enemy loses the mission
    bool spawnerOpensFinish = true;  // the enemy spawner's last death opens the finish

    // Cars and cameras.
    bool oneRamWreck = false;          // the pursued car goes down at the first ram, no health bar
    bool wreckLoses = false;           // wrecking the pursued car loses the mission
    bool chaseArrivalWins = false;     // the pursued car's arrival at its destination wins
    bool crashCameraOnBarrel = false;  // the crash camera watches the blown barrel, longer
    bool crashCameraBlast = false;     // the crash camera puts a blast on the player
    bool crashCameraLoses = false;     // the crash camera's end loses the mission

    // Finish zones.
    bool finishMakesBossStand = false;  // the player on foot makes the zone's `boss` stand
    bool parkingPlaysSound = false;     // parking completes with the zone's `girlFriendSound`
};

// The rows, in scene order.
const std::vector<MissionRules>& missionRuleRows();

// The row of `scene`, or the default row when it has none.
const MissionRules& missionRulesFor(std::string_view scene);

// The row of the running scene.
const MissionRules& missionRules();

// The scenes whose row sets any of `rules` (for a need that holds only there), and those whose row
// clears a rule that is set by default (for a need that holds everywhere else).
std::vector<std::string> scenesWhere(std::initializer_list<bool MissionRules::*> rules);
std::vector<std::string> scenesWhereNot(bool MissionRules::*rule);

// Adds (or replaces) the row of `row.scene`; the name must outlive the rows. For tests that play a
// copy of a mission under another name.
void addMissionRules(const MissionRules& row);

}  // namespace game
