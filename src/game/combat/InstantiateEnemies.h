#pragma once
// InstantiateEnemies: the enemy spawner (on the object tagged "Instantiate"). Each dying enemy
// asks it for a replacement: the first `enemyInstantiation` requests each bring a new enemy at a
// random spawn point; after that the budget is spent, and the death of the last "Target" shows
// the mission's level-clear object (unless the mission's rules clear `spawnerOpensFinish`).
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Template.h"

namespace game {

class InstantiateEnemies : public platform::Behaviour {
  public:
    std::vector<platform::Ref<platform::Transform>> points;
    std::vector<platform::Template> enemies;
    int32_t randomNumberPoints = 0;
    int32_t counterEnemies = 0;
    int32_t randomEnemies = 0;
    int32_t enemyInstantiation = 0;
    platform::Ref<platform::GameObject> levelClear;

    static void reflect(platform::Reflect<InstantiateEnemies>& r);

    void InstantiateEnemy();
};

}  // namespace game
