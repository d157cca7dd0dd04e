#pragma once
// CallingPhone: the phone calls of a mission. The first call rings 2 s after the start; answered,
// its message plays while the player holds a phone to the ear, and the handset is put away when
// the message is over. The second call rings when a mid-mission checkpoint asks for it; its end
// reveals the next objective marker. A declined call rings again 10 s later (game time).
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class CallingPhone : public platform::Behaviour {
  public:
    // Delay from a decline to the next ring.
    static constexpr float kRingAgainDelay = 10.0f;

    platform::Ref<platform::GameObject> phoneCall;
    platform::Ref<platform::GameObject> phoneCall2;
    platform::Ref<platform::GameObject> previousEnemyPoint;
    platform::Ref<platform::GameObject> nextEnemyPoint;
    int32_t AudioClipTiming = 0;
    int32_t AudioClipTiming2 = 0;
    std::vector<platform::Ref<platform::AudioClip>> phoneCalls;
    platform::Ref<platform::GameObject> mobilePhone;
    platform::Ref<platform::GameObject> player;

    static void reflect(platform::Reflect<CallingPhone>& r);

    void start() override;

    void StartCalling();
    void StartCallingAgain();
    void PhoneCalls1();
    void DeclinePhone();
    void CallingPhone2();
    void PhoneCall2();
    void DeclinePhone2();
    // The second call's decline: the second handset rings again 10 s later.
    void StartCallingAgain2();

  private:
    void playMessage(size_t index);
};

}  // namespace game
