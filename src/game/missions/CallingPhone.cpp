/*
 * Runs two phone calls as chains of delayed invokes that switch objects, animators and audio
 * sources. The first goes from start through StartCalling to PhoneCalls1, which schedules
 * DeclinePhone; the second goes from CallingPhone2 through PhoneCall2 to DeclinePhone2. The
 * answering steps are never invoked from here, only exposed as ops. Both chains share mobilePhone,
 * player and the audio source that plays the messages.
 */
#include "game/missions/CallingPhone.h"

#include "game/common/SoundEffects.h"
#include "game/missions/CutScene.h"
#include "game/missions/PhoneSetAnimator.h"

namespace game {

using namespace platform;

void CallingPhone::reflect(Reflect<CallingPhone>& r) {
    r.field("phoneCall", &CallingPhone::phoneCall)
        .field("phoneCall2", &CallingPhone::phoneCall2)
        .field("previousEnemyPoint", &CallingPhone::previousEnemyPoint)
        .field("nextEnemyPoint", &CallingPhone::nextEnemyPoint)
        .field("AudioClipTiming", &CallingPhone::AudioClipTiming)
        .field("AudioClipTiming2", &CallingPhone::AudioClipTiming2)
        .field("phoneCalls", &CallingPhone::phoneCalls)
        .field("mobilePhone", &CallingPhone::mobilePhone)
        .field("player", &CallingPhone::player)
        .op("StartCalling", &CallingPhone::StartCalling)
        .op("StartCallingAgain", &CallingPhone::StartCallingAgain)
        .op("PhoneCalls1", &CallingPhone::PhoneCalls1)
        .op("DeclinePhone", &CallingPhone::DeclinePhone)
        .op("CallingPhone2", &CallingPhone::CallingPhone2)
        .op("PhoneCall2", &CallingPhone::PhoneCall2)
        .op("DeclinePhone2", &CallingPhone::DeclinePhone2)
        .op("StartCallingAgain2", &CallingPhone::StartCallingAgain2);
}

void CallingPhone::start() {
    invoke(&CallingPhone::StartCalling, 2.0f);
    mobilePhone->setActive(false);
}

void CallingPhone::StartCalling() {
    setAnimatorBool(phoneCall, "StartCall", true);
    setAudioSourceOn(phoneCall, true);
}

void CallingPhone::StartCallingAgain() {
    invoke(&CallingPhone::StartCalling, kRingAgainDelay);
}

void CallingPhone::playMessage(size_t index) {
    // An index past the end of phoneCalls plays nothing, and the call still runs its course
    // because its length does not come from the clip.
    if (index < phoneCalls.size()) playOnOwnSource(*this, phoneCalls[index]);
}

void CallingPhone::PhoneCalls1() {
    mobilePhone->setActive(true);
    // The ring tone stops once the call is taken.
    setAudioSourceOn(phoneCall, false);
    playMessage(0);
    setAnimatorBool(player, "Call", true);
    // The field holds whole seconds, so 12 ends the call 12 s after it is taken, however long the
    // clip is.
    invoke(&CallingPhone::DeclinePhone, static_cast<float>(AudioClipTiming));
}

void CallingPhone::DeclinePhone() {
    mobilePhone->setActive(false);
    setAnimatorBool(player, "Call", false);
    // The handset that rang is put away; without it the call still ends for the player.
    if (!phoneCall) return;
    if (auto* handset = phoneCall->getComponent<PhoneSetAnimator>()) handset->CompleteCall();
}

void CallingPhone::CallingPhone2() {
    // The second handset is switched on before its audio source and animator are used;
    // StartCalling does no such step for the first.
    phoneCall2->setActive(true);
    setAudioSourceOn(phoneCall2, true);
    setAnimatorBool(phoneCall2, "StartCall", true);
}

void CallingPhone::PhoneCall2() {
    mobilePhone->setActive(true);
    setAudioSourceOn(phoneCall2, false);
    playMessage(1);
    // The old marker goes as soon as the call is taken, while the next one is switched on only in
    // DeclinePhone2.
    previousEnemyPoint->setActive(false);
    invoke(&CallingPhone::DeclinePhone2, static_cast<float>(AudioClipTiming2));
}

void CallingPhone::DeclinePhone2() {
    mobilePhone->setActive(false);
    setAnimatorBool(player, "Call", false);
    setAnimatorBool(phoneCall2, "StartCall", false);
    nextEnemyPoint->setActive(true);
    // The handset stays for 2 s after StartCall is cleared, which gives its animator time to
    // react.
    destroy(*phoneCall2, 2.0f);
}

void CallingPhone::StartCallingAgain2() {
    invoke(&CallingPhone::CallingPhone2, kRingAgainDelay);
}

}  // namespace game
