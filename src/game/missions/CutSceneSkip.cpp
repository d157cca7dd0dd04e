/*
 * Lets the player cut a running scene short. Each update asks running() whether a camera has yet
 * to hand back or a talk is in progress, and only then shows the control and accepts the key. Skip
 * reschedules the scene's own closing step without delay, so its usual clean-up still happens.
 */
#include "game/missions/CutSceneSkip.h"

#include "game/missions/AnimatedCamera.h"
#include "game/missions/CarCameraAnimation.h"
#include "game/missions/DiscussionAnimation.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

using namespace platform;

namespace {
// A talk is running from its start (latch spent) while its own camera is on.
bool talking(const DiscussionAnimation& talk) {
    return !talk.oneTime && talk.animatedCamera && talk.animatedCamera->activeInHierarchy() &&
           (talk.isInvoking(&DiscussionAnimation::ManTalking) ||
            talk.isInvoking(&DiscussionAnimation::RestoreThings));
}
}  // namespace

void CutSceneSkip::reflect(Reflect<CutSceneSkip>& r) {
    r.field("key", &CutSceneSkip::key).op("Skip", &CutSceneSkip::Skip);
}

bool CutSceneSkip::running() {
    return anyObjectOfType<AnimatedCamera>(
               [](const AnimatedCamera& camera) { return !camera.handedBack(); }) ||
           anyObjectOfType<CarCameraAnimation>(
               [](const CarCameraAnimation& camera) { return !camera.handedBack(); }) ||
           anyObjectOfType<DiscussionAnimation>(
               [](const DiscussionAnimation& talk) { return talking(talk); });
}

void CutSceneSkip::update() {
    const bool live = running();
    // The canvas group is optional: without one nothing is shown or hidden, but the key still
    // works.
    if (auto* group = getComponent<CanvasGroup>()) {
        group->alpha = live ? 1.0f : 0.0f;
        group->interactable = live;
        group->blocksRaycasts = live;
    }
    if (live && Input::getKeyDown(key)) Skip();
}

// Ends at most one scene per call, kill camera first, then crash camera, then talk. As a bound op
// it can also be called with nothing running, and then does nothing.
void CutSceneSkip::Skip() {
    for (AnimatedCamera* camera : findObjectsOfType<AnimatedCamera>())
        if (!camera->handedBack()) {
            // The timed call is dropped first, so the closing step is not left queued twice.
            camera->cancelInvoke(&AnimatedCamera::GoBackToOriginalCamera);
            camera->invoke(&AnimatedCamera::GoBackToOriginalCamera, 0.0f);
            return;
        }
    for (CarCameraAnimation* camera : findObjectsOfType<CarCameraAnimation>())
        if (!camera->handedBack()) {
            camera->cancelInvoke(&CarCameraAnimation::GoBackToOriginalCamera);
            camera->invoke(&CarCameraAnimation::GoBackToOriginalCamera, 0.0f);
            return;
        }
    for (DiscussionAnimation* talk : findObjectsOfType<DiscussionAnimation>())
        if (talking(*talk)) {
            // Both pending steps are dropped, since a ManTalking left over could carry on a talk
            // that RestoreThings has already closed.
            talk->cancelInvoke(&DiscussionAnimation::ManTalking);
            talk->cancelInvoke(&DiscussionAnimation::RestoreThings);
            talk->invoke(&DiscussionAnimation::RestoreThings, 0.0f);
            return;
        }
}

}  // namespace game
