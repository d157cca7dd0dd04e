#pragma once
// PhoneSetAnimator: the ringing handset on screen (tagged "Phone"). Its decline button stops the
// ringing and asks the call controller to ring this handset again later; its animation events
// switch the ring tone; a finished call puts it away.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class PhoneSetAnimator : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::GameObject> callAgainOption;

    static void reflect(platform::Reflect<PhoneSetAnimator>& r);

    void start() override;

    void DeclineCall();
    void RingingCall();
    void StopRinging();
    void CompleteCall();

  private:
    platform::Animator& ownAnimator();
};

}  // namespace game
