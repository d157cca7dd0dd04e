/*
 * Ties the mission scripts to their names in the platform's registry, one call per component type.
 * The includes bring in the types and registerMissions() runs straight through the list, keeping
 * no state of its own. Several types can come from one header, as with the two subtitle scripts.
 */
#include "game/missions/RegisterMissions.h"

#include "game/common/SoundEffects.h"
#include "game/missions/AnimatedCamera.h"
#include "game/missions/AudioPlay.h"
#include "game/missions/CallingPhone.h"
#include "game/missions/CameraMovement.h"
#include "game/missions/CarCameraAnimation.h"
#include "game/missions/CashPickups.h"
#include "game/missions/CutSceneSkip.h"
#include "game/missions/DiscussionAnimation.h"
#include "game/missions/LastKillTarget.h"
#include "game/missions/OutcomeTriggers.h"
#include "game/missions/PedestrianTargets.h"
#include "game/missions/PhoneSetAnimator.h"
#include "game/missions/Subtitles.h"
#include "game/missions/VehicleMissions.h"
#include "game/missions/VehicleOnlyZone.h"

namespace game {
// The name strings are separate from the C++ names: renaming a class leaves its string as it was.
// Each string repeats its type's spelling exactly, odd ones such as Kil1stLevel included, so
// correct neither side alone.
void registerMissions(platform::Registry& registry) {
    // SoundEffects comes from the common folder; PlayerHealthbar looks for it on the main camera
    // for the death sound.
    registry.component<SoundEffects>("SoundEffects");
    registry.component<AudioPlay>("AudioPlay");
    registry.component<CallingPhone>("CallingPhone");
    registry.component<PhoneSetAnimator>("PhoneSetAnimator");
    registry.component<DiscussionAnimation>("DiscussionAnimation");
    registry.component<AnimatedCamera>("AnimatedCamera");
    registry.component<CarCameraAnimation>("CarCameraAnimation");
    registry.component<LastKillTarget>("LastKillTarget");
    registry.component<CameraMovement>("CameraMovement");
    registry.component<CallSubtitles>("CallSubtitles");
    registry.component<TalkSubtitles>("TalkSubtitles");
    registry.component<CutSceneSkip>("CutSceneSkip");
    // Outcome triggers.
    registry.component<LevelClear>("LevelClear");
    registry.component<ActiveLevel>("ActiveLevel");
    registry.component<HalfLevelClear>("HalfLevelClear");
    registry.component<MissionPoints>("MissionPoints");
    registry.component<RunPoint>("RunPoint");
    registry.component<LevelFailChase>("LevelFailChase");
    registry.component<Kil1stLevel>("Kil1stLevel");
    registry.component<KillGirlFriend>("KillGirlFriend");
    registry.component<MissionObjective>("MissionObjective");
    // Vehicle missions.
    registry.component<CollisionCar>("CollisionCar");
    registry.component<CollisionPolice>("CollisionPolice");
    // DestroyCar counts through Level15Manager, which it fetches with requireComponent, so the two
    // belong together.
    registry.component<DestroyCar>("DestroyCar");
    registry.component<Level15Manager>("Level15Manager");
    // Level13Manager moves the map on through the UpdateMapPoints it expects on the tagged player.
    registry.component<Level13Manager>("Level13Manager");
    registry.component<UpdateMapPoints>("UpdateMapPoints");
    registry.component<PoliceArrest>("PoliceArrest");
    registry.component<DatingPoint>("DatingPoint");
    registry.component<LootingBank>("LootingBank");
    registry.component<FollowingScript>("FollowingScript");
    registry.component<CalculateDistance>("CalculateDistance");
    registry.component<VehicleOnlyZone>("VehicleOnlyZone");
    // Pedestrian targets and map points.
    registry.component<MovingOnTerrain>("MovingOnTerrain");
    // UpdatingPoints and the four types around it share PedestrianTargets.h, so a new class there
    // also needs its own call here.
    registry.component<UpdatingPoints>("UpdatingPoints");
    registry.component<Level12Manager>("Level12Manager");
    registry.component<DestroyingBuilding>("DestroyingBuilding");
    registry.component<TriggeringPlayer>("TriggeringPlayer");
    // Cash pickups.
    registry.component<InstantiateCash>("InstantiateCash");
    registry.component<CashPickUp>("CashPickUp");
    registry.component<CashTextAnimation>("CashTextAnimation");
    registry.component<TotalCash>("TotalCash");
    registry.component<MissionPedestrian>("MissionPedestrian");
}
}  // namespace game
