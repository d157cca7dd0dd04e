/*
 * Enters the camera module's types in the platform registry in one call: enumerations with their
 * value names, then assets, then components. The strings are the names the registry knows the
 * types by, separate from the C++ names, so renaming a class does not change them.
 */
#include "game/camera/RegisterCamera.h"

#include "game/camera/AudioSurface.h"
#include "game/camera/CharacterTemplate.h"
#include "game/camera/CollisionInfo.h"
#include "game/camera/CollisionMessage.h"
#include "game/camera/Extensions.h"
#include "game/camera/FisherYatesRandom.h"
#include "game/camera/FootStepHandler.h"
#include "game/camera/FootStepTrigger.h"
#include "game/camera/ObjectDamage.h"
#include "game/camera/RagdollCollision.h"
#include "game/camera/ResetScene.h"
#include "game/camera/TPCamera.h"
#include "game/camera/TPCameraListData.h"
#include "game/camera/TPCameraState.h"
#include "game/camera/TriggerAction.h"
#include "kits/people/FootstepPlayer.h"

namespace game {
void registerCamera(platform::Registry& registry) {
    // Each enumerator is paired with its text by hand; a value added to the enum needs its own
    // pair here to have a name in the registry.
    registry.enumeration<TPCameraMode>("TPCameraMode", {{"FreeDirectional", TPCameraMode::FreeDirectional},
                                                        {"FixedAngle", TPCameraMode::FixedAngle}});
    registry.enumeration<TemplateType>(
        "TemplateType", {{"ThirdPerson", TemplateType::ThirdPerson}, {"TopDown", TemplateType::TopDown}});
    registry.enumeration<StepHandleType>("StepHandleType", {{"materialName", StepHandleType::materialName},
                                                            {"textureName", StepHandleType::textureName}});
    // Assets take a second string, the list they are kept under: TPCameraListData is found under
    // cameraStateLists, so that text has to match the asset file.
    registry.asset<TPCameraListData>("TPCameraListData", "cameraStateLists");
    registry.asset<CharacterTemplate>("CharacterTemplate", "characterTemplates");
    registry.component<TPCamera>("TPCamera");
    registry.component<FootStepHandler>("FootStepHandler");
    registry.component<FootStepTrigger>("FootStepTrigger");
    // The character controller's footstep player, for this game's sound surfaces.
    registry.component<kits::FootstepPlayer<AudioSurface>>("FootstepPlayer");
    registry.component<CollisionMessage>("CollisionMessage");
    registry.component<ObjectDamage>("ObjectDamage");
    registry.component<ResetScene>("ResetScene");
    registry.component<TriggerAction>("TriggerAction");
}
}  // namespace game
