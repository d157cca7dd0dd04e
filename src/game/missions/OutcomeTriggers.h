#pragma once
// The components whose job is a mission's ending and the small ones that reveal its next stage:
//   LevelClear       the finish zone: on foot the mission is won at once; in a car a parking gauge
//                    fills toward 1.2 and the mission is won once it reaches 0.9
//   ActiveLevel      reveals the finish zone once no object tagged "Target" is left
//   HalfLevelClear   a checkpoint reached by car; 3 s later the second phone call rings
//   MissionPoints    reveals that checkpoint
//   RunPoint         waypoints of a fleeing target; its arrival at the chosen one is an escape
//   LevelFailChase   the destination of a pursued car: won where the mission's rules set
//                    `chaseArrivalWins`, lost everywhere else
//   Kil1stLevel, KillGirlFriend  people the player must not run over
//   MissionObjective slides the mission-objective panel in and out
// Losses follow GameManager's rule: a run-over loses at any time; an escape or a pursued car's
// arrival no longer loses a run already decided.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"
#include "platform/ui/Text.h"

namespace game {

class LevelClear : public platform::Behaviour {
  public:
    // The gauge aims at 1.2 and the mission is cleared from 0.9 on.
    static constexpr float kParkingAim = 1.2f;
    static constexpr float kParked = 0.9f;

    platform::Ref<platform::GameObject> parkingImage;
    float parkingCount = 0.0f;
    platform::Ref<platform::GameObject> boss;
    bool oneTime = false;
    platform::Ref<platform::AudioClip> girlFriendSound;

    static void reflect(platform::Reflect<LevelClear>& r);

    void start() override;
    void onTriggerStay(platform::Collider& other) override;
};

class ActiveLevel : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> activeLevelClear;
    int32_t policeCount = 0;
    bool oneTime = false;

    static void reflect(platform::Reflect<ActiveLevel>& r);

    void start() override;
    void update() override;
};

class HalfLevelClear : public platform::Behaviour {
  public:
    static constexpr float kCallDelay = 3.0f;

    platform::Ref<platform::GameObject> nextObject;
    platform::Ref<platform::GameObject> phoneCall;
    bool oneTime = false;
    platform::Ref<platform::Text> updateMissionText;
    std::string enterText;
    platform::Ref<platform::Text> pauseMissionText;

    static void reflect(platform::Reflect<HalfLevelClear>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& other) override;

    void PhoneCall();
    void EnemyMap();
};

class MissionPoints : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> halfLevelClear;
    platform::Ref<platform::GameObject> checkPoint;
    bool activePoints = false;

    static void reflect(platform::Reflect<MissionPoints>& r);

    void start() override;

    void ActiveHalfLevelClear();
    void ActivatePoints();
};

class RunPoint : public platform::Behaviour {
  public:
    // Arrivals of runners at any run point since the last start step of a run point.
    static inline int32_t counter = 0;
    int32_t counterRun = 0;

    static void reflect(platform::Reflect<RunPoint>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& other) override;
};

class LevelFailChase : public platform::Behaviour {
  public:
    static void reflect(platform::Reflect<LevelFailChase>& r);

    void onTriggerEnter(platform::Collider& other) override;
};

// A person run over by the player's car: the ragdoll takes its place and the mission is lost,
// once, however many contacts arrive.
class Kil1stLevel : public platform::Behaviour {
  public:
    platform::Template ragd;

    static void reflect(platform::Reflect<Kil1stLevel>& r);

    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    bool struck_ = false;
};

class KillGirlFriend : public platform::Behaviour {
  public:
    platform::Template ragdObject;

    static void reflect(platform::Reflect<KillGirlFriend>& r);

    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    bool struck_ = false;
};

class MissionObjective : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::GameObject> infoButton;

    static void reflect(platform::Reflect<MissionObjective>& r);

    void start() override;

    void StartMissionObjective();
    void EndMissionObjective();
};

}  // namespace game
