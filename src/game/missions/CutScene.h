#pragma once
// Small steps the phone calls, the talk scene and the slow-motion cameras share: a bool on a scene
// object's animator, its ring tone switched on or off, and the slow-motion time the cameras hold
// and hand back. A missing object, animator or audio source stops the calling step.
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace game {

// The time scale and physics step of a slow-motion camera, and the normal physics step.
inline constexpr float kSlowMotionScale = 0.1f;
inline constexpr float kNormalPhysicsStep = 0.02f;

void setAnimatorBool(const platform::Ref<platform::GameObject>& object, std::string_view parameter,
                     bool value);
void setAudioSourceOn(const platform::Ref<platform::GameObject>& object, bool on);

// Time scale 0.1 and a physics step of 0.002 s, whatever else wrote the time scale (a pause
// included): the camera runs out in slowed time and always hands back, so a pause it hid comes
// back with it.
void holdSlowMotion();
// Time scale 1 and the physics step 0.02 s, unconditionally (a pause still up freezes the game
// again in its next step), then the follow camera and the HUD back through the LastKillTarget on
// the player, if there still is one.
void endSlowMotion();

}  // namespace game
