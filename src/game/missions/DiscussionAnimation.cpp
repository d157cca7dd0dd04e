/*
 * Runs a two-line talk as a chain of timed steps. The player's entry swaps the cameras, hides the
 * HUD and starts the first line; a timed call then starts the second, and a last one gives the
 * view back and opens the next objective. The authored durations alone pace the chain, not the
 * length of the clips. RestoreThings reverses what the entry switched off, so a change to one
 * usually needs the matching change in the other.
 */
#include "game/missions/DiscussionAnimation.h"

#include "game/common/SoundEffects.h"
#include "game/flow/gamplaymanager.h"
#include "game/missions/CutScene.h"
#include "platform/core/Checks.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Renderer.h"

namespace game {

using namespace platform;

void DiscussionAnimation::reflect(Reflect<DiscussionAnimation>& r) {
    r.field("canvas1", &DiscussionAnimation::canvas1)
        .field("canvas2", &DiscussionAnimation::canvas2)
        .field("mainCamera", &DiscussionAnimation::mainCamera)
        .field("animatedCamera", &DiscussionAnimation::animatedCamera)
        .field("talkingTime", &DiscussionAnimation::talkingTime)
        .field("talkingTime2", &DiscussionAnimation::talkingTime2)
        .field("oneTime", &DiscussionAnimation::oneTime)
        .field("playerTalking", &DiscussionAnimation::playerTalking)
        .field("manTalking", &DiscussionAnimation::manTalking)
        .field("manBag", &DiscussionAnimation::manBag)
        .field("playerBag", &DiscussionAnimation::playerBag)
        .field("player", &DiscussionAnimation::player)
        .field("previousPoint", &DiscussionAnimation::previousPoint)
        .field("nextPoint", &DiscussionAnimation::nextPoint)
        .field("lastPointActive", &DiscussionAnimation::lastPointActive)
        .op("ManTalking", &DiscussionAnimation::ManTalking)
        .op("RestoreThings", &DiscussionAnimation::RestoreThings)
        .validate([](const DiscussionAnimation& d) {
            // Both values are handed to invoke as delays, so zero is accepted and a negative one
            // is refused.
            return checks::first(checks::notNegative("talkingTime", d.talkingTime),
                                 checks::notNegative("talkingTime2", d.talkingTime2));
        });
}

void DiscussionAnimation::start() {
    oneTime = true;
}

void DiscussionAnimation::onTriggerEnter(Collider& other) {
    if (!oneTime || !other.compareTag("Player")) return;
    // The object itself stays active, because it still owns the audio source and the timed calls
    // that follow.
    requireComponent<Renderer>().setEnabled(false);
    playOnOwnSource(*this, playerTalking);
    hidePanelGroup(canvas1);
    canvas2->setActive(false);
    mainCamera->setActive(false);
    animatedCamera->setActive(true);
    // With talkingTime 4 and talkingTime2 3, the second line starts 4 s after the entry and
    // RestoreThings runs at 7 s.
    invoke(&DiscussionAnimation::ManTalking, talkingTime);
    previousPoint->setActive(false);
    setAnimatorBool(player, "Talking", true);
    requireComponent<CapsuleCollider>().setEnabled(false);
    oneTime = false;
}

void DiscussionAnimation::ManTalking() {
    playOnOwnSource(*this, manTalking);
    invoke(&DiscussionAnimation::RestoreThings, talkingTime2);
}

void DiscussionAnimation::RestoreThings() {
    mainCamera->setActive(true);
    animatedCamera->setActive(false);
    canvas2->setActive(true);
    // canvas1 was hidden through its panel group while canvas2 was deactivated whole, so each
    // comes back by its own means.
    showPanelGroup(canvas1);
    manBag->setActive(false);
    setAnimatorBool(player, "Talking", false);
    playerBag->setActive(true);
    nextPoint->setActive(true);
    lastPointActive->setActive(true);
}

}  // namespace game
