/*
 * The on-screen handset keeps two things in step: its animator's StartCall flag and its own audio
 * source, which carries the ring tone. A declined call goes back to the CallingPhone on
 * callAgainOption, which holds the handsets and times the next ring. A completed call ends with
 * this object's destruction.
 */
#include "game/missions/PhoneSetAnimator.h"

#include "game/missions/CallingPhone.h"
#include "platform/audio/AudioSource.h"

namespace game {

using namespace platform;

void PhoneSetAnimator::reflect(Reflect<PhoneSetAnimator>& r) {
    r.field("anim", &PhoneSetAnimator::anim)
        .field("callAgainOption", &PhoneSetAnimator::callAgainOption)
        .op("DeclineCall", &PhoneSetAnimator::DeclineCall)
        .op("RingingCall", &PhoneSetAnimator::RingingCall)
        .op("StopRinging", &PhoneSetAnimator::StopRinging)
        .op("CompleteCall", &PhoneSetAnimator::CompleteCall);
}

void PhoneSetAnimator::start() {
    anim = getComponent<Animator>();
}

Animator& PhoneSetAnimator::ownAnimator() {
    // A handset switched on this frame has not had its start step yet.
    if (!anim) anim = getComponent<Animator>();
    return *anim;
}

// The controller has two restart calls, one per handset, so this compares its phoneCall2 with this
// object; any other handset takes the first path. callAgainOption must be set.
void PhoneSetAnimator::DeclineCall() {
    ownAnimator().setBool("StartCall", false);
    CallingPhone& calls = callAgainOption->requireComponent<CallingPhone>();
    // The handset that was declined is the one that rings again.
    if (calls.phoneCall2 == &gameObject())
        calls.StartCallingAgain2();
    else
        calls.StartCallingAgain();
    requireComponent<AudioSource>().setEnabled(false);
}

void PhoneSetAnimator::RingingCall() {
    requireComponent<AudioSource>().setEnabled(true);
}

void PhoneSetAnimator::StopRinging() {
    requireComponent<AudioSource>().setEnabled(false);
}

void PhoneSetAnimator::CompleteCall() {
    ownAnimator().setBool("StartCall", false);
    // The two-second delay leaves the animator time to react to StartCall going false.
    destroy(gameObject(), 2.0f);
}

}  // namespace game
