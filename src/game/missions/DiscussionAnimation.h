#pragma once
// DiscussionAnimation: a zone where the player meets a character. On the player's entry a
// cut-scene camera replaces the follow camera and the HUD, the two lines play one after the other,
// and at the end the bag has changed hands and the next objective markers are shown. Once per run.
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class DiscussionAnimation : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> canvas1;
    platform::Ref<platform::GameObject> canvas2;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> animatedCamera;
    float talkingTime = 0.0f;
    float talkingTime2 = 0.0f;
    bool oneTime = false;
    platform::Ref<platform::AudioClip> playerTalking;
    platform::Ref<platform::AudioClip> manTalking;
    platform::Ref<platform::GameObject> manBag;
    platform::Ref<platform::GameObject> playerBag;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> previousPoint;
    platform::Ref<platform::GameObject> nextPoint;
    platform::Ref<platform::GameObject> lastPointActive;

    static void reflect(platform::Reflect<DiscussionAnimation>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& other) override;

    void ManTalking();
    void RestoreThings();
};

}  // namespace game
