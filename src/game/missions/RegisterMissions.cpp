#include "game/missions/RegisterMissions.h"

#include "game/missions/AnimatedCamera.h"
#include "game/missions/AudioPlay.h"
#include "game/missions/CallingPhone.h"
#include "game/missions/CameraMovement.h"
#include "game/missions/CarCameraAnimation.h"
#include "game/missions/DiscussionAnimation.h"
#include "game/missions/LastKillTarget.h"
#include "game/missions/PhoneSetAnimator.h"
#include "game/missions/SoundEffects.h"

namespace game {
void registerMissions(platform::Registry& registry) {
    registry.component<SoundEffects>("SoundEffects");
    registry.component<AudioPlay>("AudioPlay");
    registry.component<CallingPhone>("CallingPhone");
    registry.component<PhoneSetAnimator>("PhoneSetAnimator");
    registry.component<DiscussionAnimation>("DiscussionAnimation");
    registry.component<AnimatedCamera>("AnimatedCamera");
    registry.component<CarCameraAnimation>("CarCameraAnimation");
    registry.component<LastKillTarget>("LastKillTarget");
    registry.component<CameraMovement>("CameraMovement");
}
}  // namespace game
