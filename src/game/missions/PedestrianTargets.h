#pragma once
// The people and places of the pedestrian missions:
//   MovingOnTerrain     a scripted person: walks a route of waypoints (or stands), takes 50 per
//                       bullet, flees when shot, and on death leaves a ragdoll and advances the
//                       mission (map markers, kill camera, the per-mission follow-ups)
//   UpdatingPoints      a waypoint zone where a walker pauses 2 s, then heads for its next point
//   Level12Manager      on the player: switches the "Level12" markers when the special cash is taken
//   DestroyingBuilding  one of three barrels under a building; the third blast blows it up
//   TriggeringPlayer    a zone that shows an on-screen control while the player stands in it, and
//                       moves the player to the nearest of its points when that control is used
#include <deque>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class MovingOnTerrain : public platform::Behaviour {
  public:
    static constexpr int32_t kBulletDamage = 50;

    std::vector<platform::Ref<platform::GameObject>> movingPoints;
    int32_t counter = 0;
    platform::Template gameObjectRagd;
    platform::Ref<platform::Animator> anim;
    int32_t healthCounter = 0;
    platform::Ref<platform::GameObject> runPoint;
    platform::Ref<platform::GameObject> runPoint2;
    bool standing = false;
    platform::Ref<platform::GameObject> levelClearPoint;
    platform::Ref<platform::GameObject> previousPoint;
    platform::Ref<platform::GameObject> nextPoint;
    platform::Template animatedCamera;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Template gun;
    platform::Template money;
    platform::Ref<platform::GameObject> setActiveCar;

    static void reflect(platform::Reflect<MovingOnTerrain>& r);

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    // One bullet.
    void DecreaseHealth();
    void UpdatePosition();
    void runningPoint();

  private:
    // Set when the death begins: the person dies once, whatever arrives after.
    bool dying_ = false;
    void faceTo(const platform::Ref<platform::GameObject>& point);
    void dieAsTarget();
    void leaveRagdollAndGo();
};

class UpdatingPoints : public platform::Behaviour {
  public:
    static constexpr float kPause = 2.0f;

    platform::Ref<platform::GameObject> objectSend;

    static void reflect(platform::Reflect<UpdatingPoints>& r);

    void onTriggerEnter(platform::Collider& other) override;

    void StartWalkingAgain();

  private:
    // The walkers waiting here, in arrival order: each resume takes its own.
    std::deque<platform::Ref<platform::GameObject>> waiting_;
};

class Level12Manager : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> previousPoint;
    platform::Ref<platform::GameObject> nextPoint;
    platform::Ref<platform::GameObject> levelClearPoint;

    static void reflect(platform::Reflect<Level12Manager>& r);

    void level12UpdatePoint();
};

class DestroyingBuilding : public platform::Behaviour {
  public:
    static constexpr int32_t kBarrels = 3;

    platform::Ref<platform::GameObject> blast;
    platform::Ref<platform::GameObject> buildingHealthImage;
    bool oneTime = false;
    // Barrels blown since the last start step of a barrel.
    static inline int32_t counter = 0;
    platform::Ref<platform::GameObject> canvas1;
    platform::Ref<platform::GameObject> canvas2;
    platform::Template animatedCamera;
    platform::Ref<platform::GameObject> mainCamera;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> thisArrow;
    platform::Ref<platform::GameObject> buildingDestroyed;
    platform::Ref<platform::GameObject> buildingActive;

    static void reflect(platform::Reflect<DestroyingBuilding>& r);

    void start() override;
    void update() override;

    // One hit on this barrel.
    void DestroyBarrels();
};

class TriggeringPlayer : public platform::Behaviour {
  public:
    static constexpr float kMoveSpeed = 3.0f;    // units per second
    static constexpr float kTurnSpeed = 250.0f;  // degrees per second

    std::vector<platform::Ref<platform::GameObject>> pointObjects;
    platform::Ref<platform::GameObject> player;
    int32_t counter = 0;
    bool startMoving = false;
    platform::Ref<platform::GameObject> VehicleDisplay;

    static void reflect(platform::Reflect<TriggeringPlayer>& r);

    void start() override;
    void update() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;

    void PositionCalled();
};

}  // namespace game
