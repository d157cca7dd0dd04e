/*
 * Answers each spawn request in two stages. While the counter is within the budget, it picks a
 * point and a template by random index and creates an enemy there; past the budget, the same call
 * becomes a check for the last enemy. The drawn indices and the counter are stored in reflected
 * fields and updated before the budget is tested, so requests that spawn nothing change them too.
 */
#include "game/combat/InstantiateEnemies.h"

#include <algorithm>

#include "game/common/MissionRules.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace game {

using namespace platform;

void InstantiateEnemies::reflect(Reflect<InstantiateEnemies>& r) {
    r.field("points", &InstantiateEnemies::points)
        .field("enemies", &InstantiateEnemies::enemies)
        .field("randomNumberPoints", &InstantiateEnemies::randomNumberPoints)
        .field("counterEnemies", &InstantiateEnemies::counterEnemies)
        .field("randomEnemies", &InstantiateEnemies::randomEnemies)
        .field("enemyInstantiation", &InstantiateEnemies::enemyInstantiation)
        .field("levelClear", &InstantiateEnemies::levelClear)
        .op("InstantiateEnemy", &InstantiateEnemies::InstantiateEnemy)
        .needsField("enemies", "it spawns the enemies from these templates")
        .needsField("points", "it spawns the enemies at these points")
        .needsField("levelClear", "the last enemy's death opens the finish",
                    {.notIn = scenesWhereNot(&MissionRules::spawnerOpensFinish)});
}

namespace {
// An index from 0 to count - 2: the last element is never drawn (a single one is index 0).
int32_t drawBelowLast(size_t count) {
    // The clamp keeps the cast within int32_t. With 5 elements the call is range(0, 4), giving 0
    // to 3; with none, it still gives 0, so the caller must check for an empty list before
    // indexing.
    const auto n = static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
    return Random::range(0, std::max(1, n - 1));
}
}  // namespace

void InstantiateEnemies::InstantiateEnemy() {
    randomNumberPoints = drawBelowLast(points.size());
    randomEnemies = drawBelowLast(enemies.size());
    // Stops at INT32_MAX instead of overflowing. With a budget of 3, requests 1 to 3 spawn and
    // request 4 goes on to the finish check.
    if (counterEnemies < INT32_MAX) ++counterEnemies;
    if (counterEnemies <= enemyInstantiation) {
        // Must come before the indexing below, since index 0 is drawn even for an empty list. The
        // request has already used up one unit of the budget.
        if (points.empty() || enemies.empty()) {
            log(gameObject().path() + ": InstantiateEnemies has no spawn points or no enemy templates");
            return;
        }
        const Transform& at = *points[static_cast<size_t>(randomNumberPoints)];
        instantiate(enemies[static_cast<size_t>(randomEnemies)], at.position(), at.rotation());
        return;
    }
    log("ImHere");
    // Returns before levelClear is touched, because scenes with this rule off are exempt from
    // having that field set.
    if (!missionRules().spawnerOpensFinish) return;
    // The enemy that is dying now is still here: it is the last one when it is the only one.
    if (countWithTag("Target") == 1) levelClear->setActive(true);
}

}  // namespace game
