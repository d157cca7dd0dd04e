// The names that scenes, scenario steps and `streetline list` reach the mission scripts by: each
// class's fields in declaration order, its operations and its statics.
#include <gtest/gtest.h>

#include "game/MissionWorld.h"
#include "platform/core/Registry.h"

using namespace platform;

namespace {

// Compares a table of script classes with the registry, so that a renamed, added or reordered
// field or a lost operation fails here and not in some scene that uses the name. Creating a world
// fills the registry, then the rows are checked one after another and the statics last. Field
// lists must match completely and in order, whereas operations are just looked up, so an
// additional one passes unnoticed.
TEST(MissionScriptNames, FieldsInDeclarationOrderOperationsAndStatics) {
    struct Case {
        const char* type;
        // Compared as a whole vector: swapping randomCash and totalCash, for example, fails even
        // though both names are still there.
        std::vector<std::string> fields;
        // Names that must be found; an empty list means that no operation is checked for the
        // class.
        std::vector<std::string> ops;
    };
    // Spellings are matched exactly, including odd ones such as "Kil1stLevel" and the capital in
    // "Explosion". Whoever adds a field to one of these classes has to add it here too, at the
    // place where it is declared.
    const Case cases[] = {
        {"LevelClear", {"parkingImage", "parkingCount", "boss", "oneTime", "girlFriendSound"}, {}},
        {"ActiveLevel", {"activeLevelClear", "policeCount", "oneTime"}, {}},
        {"HalfLevelClear",
         {"nextObject", "phoneCall", "oneTime", "updateMissionText", "enterText", "pauseMissionText"},
         {"PhoneCall", "EnemyMap"}},
        {"MissionPoints",
         {"halfLevelClear", "checkPoint", "activePoints"},
         {"ActiveHalfLevelClear", "ActivatePoints"}},
        {"RunPoint", {"counterRun"}, {}},
        {"LevelFailChase", {}, {}},
        {"Kil1stLevel", {"ragd"}, {}},
        {"KillGirlFriend", {"ragdObject"}, {}},
        {"MissionObjective", {"anim", "infoButton"}, {"StartMissionObjective", "EndMissionObjective"}},
        {"CollisionCar",
         {"vehicleHealth", "vehicleHealthBar", "health", "damage", "smokeEffect", "oneTime", "player",
          "animatedCamera", "mainCamera", "canvas1", "canvas2"},
         {"LevelCompleteCall", "GameOverCall"}},
        {"CollisionPolice", {"mainCamera", "animatedCamera", "canvas1", "canvas2", "allAudioSources"}, {}},
        {"DestroyCar",
         {"Explosion", "player", "healthBar", "fire", "arrow", "pointOnMap", "damage", "health", "oneTime",
          "level15Manager"},
         {"DecreaseCarHealth"}},
        {"Level15Manager", {}, {"IncrementCounter"}},
        {"Level13Manager",
         {"startChase", "myVehicle", "player", "opponentCar", "distance", "text", "musicChange", "mainCamera",
          "imageDistance"},
         {"Restore", "CallGameOver"}},
        {"UpdateMapPoints",
         {"previousPoint", "nextPoint", "pointActive", "level6PoliceCars"},
         {"UpdatePointsOnMap", "Level5ActiveCar", "Level6ActivePoliceCars"}},
        {"PoliceArrest", {"arrestSound", "animatedCamera", "mainCamera", "canvas", "oneTime"}, {}},
        {"DatingPoint",
         {"blackImage", "canvas1", "previousPoint", "nextPoint", "previousPointMap", "nextPointMap",
          "imageTime", "oneTime", "vehicle", "player", "girlFriend", "playerTalk"},
         {"Restore"}},
        {"LootingBank",
         {"blackImage", "previousPoint", "nextPoint", "nextLevelClear", "player", "lootingSound", "oneTime",
          "bag"},
         {"Restore"}},
        {"FollowingScript", {"navMesh", "playerCar"}, {}},
        {"CalculateDistance", {"Target", "Text", "dist"}, {}},
        {"MovingOnTerrain",
         {"movingPoints", "counter", "gameObjectRagd", "anim", "healthCounter", "runPoint", "runPoint2",
          "standing", "levelClearPoint", "previousPoint", "nextPoint", "animatedCamera", "mainCamera", "gun",
          "money", "setActiveCar"},
         {"DecreaseHealth", "UpdatePosition", "runningPoint"}},
        {"UpdatingPoints", {"objectSend"}, {"StartWalkingAgain"}},
        {"Level12Manager", {"previousPoint", "nextPoint", "levelClearPoint"}, {"level12UpdatePoint"}},
        {"DestroyingBuilding",
         {"blast", "buildingHealthImage", "oneTime", "canvas1", "canvas2", "animatedCamera", "mainCamera",
          "player", "thisArrow", "buildingDestroyed", "buildingActive"},
         {"DestroyBarrels"}},
        {"TriggeringPlayer",
         {"pointObjects", "player", "counter", "startMoving", "VehicleDisplay"},
         {"PositionCalled"}},
        {"InstantiateCash", {"instantiateCash", "cashText", "cash"}, {"InstantiateCashModel"}},
        {"CashPickUp", {"randomCash", "totalCash"}, {"DestroyCash"}},
        {"CashTextAnimation", {}, {"StopAnimation"}},
        {"TotalCash", {}, {"CashUpdate"}},
    };
    // Nothing below reads this variable, but it has to exist before the first lookup, so it must
    // not be removed as unused.
    mission_support::MissionWorld world;  // the registry as the game fills it
    for (const Case& c : cases) {
        // Adds the class name to failures in this round, which would otherwise all point to the
        // same lines.
        SCOPED_TRACE(c.type);
        const TypeInfo* type = Registry::instance().find(c.type);
        // Stops the whole test, because the pointer is dereferenced below; the rows after an
        // unknown class are then not checked.
        ASSERT_NE(type, nullptr);
        // An empty list, as for LevelFailChase, is a real check: the class must expose no fields.
        EXPECT_EQ(flow_support::fieldNames(c.type), c.fields);
        for (const std::string& op : c.ops) EXPECT_NE(type->op(op), nullptr) << op;
    }
    // Statics are found by class and member joined with a dot. They do not appear in the field
    // lists above: CollisionPolice has its oneTime here and not in its row.
    for (const char* name : {"RunPoint.counter", "CollisionPolice.oneTime", "Level15Manager.counter",
                             "DestroyingBuilding.counter"})
        EXPECT_NE(Registry::instance().findStatic(name), nullptr) << name;
}

}  // namespace
