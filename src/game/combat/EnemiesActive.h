#pragma once
// EnemiesActive: the car ambush. The first opponent car to enter the trigger is stopped and held
// where it is, two enemies appear beside it and the enemies attack. Once per run.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class EnemiesActive : public platform::Behaviour {
  public:
    std::vector<platform::Template> enemies;
    std::vector<platform::Ref<platform::Transform>> insPoints;
    bool oneTime = false;

    static void reflect(platform::Reflect<EnemiesActive>& r);

    void start() override;
    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace game
