/*
 * Runs the mission in two phases. The start step shows the intro camera, hides the canvas and
 * schedules Restore, which swaps the cameras and opens startShooting. From then on update looks
 * for a win (no targets left) and then for a loss (player too far off), and the oneTime latch lets
 * just one of them through. Update also waits for the static startCounting, which this class only
 * ever clears.
 */
#include "game/combat/Level14Manager.h"

#include "game/flow/GameManager.h"
#include "game/flow/gamplaymanager.h"
#include "game/missions/PlayerHealthbar.h"

namespace game {

using namespace platform;

void Level14Manager::reflect(Reflect<Level14Manager>& r) {
    r.field("mainCamera", &Level14Manager::mainCamera)
        .field("AnimatedCamera", &Level14Manager::AnimatedCamera)
        .field("canvas1", &Level14Manager::canvas1)
        .field("distancePoint", &Level14Manager::distancePoint)
        .field("startShooting", &Level14Manager::startShooting)
        .field("distance", &Level14Manager::distance)
        .field("player", &Level14Manager::player)
        .field("healthBar", &Level14Manager::healthBar)
        .field("explosion", &Level14Manager::explosion)
        .field("oneTime", &Level14Manager::oneTime)
        .op("Restore", &Level14Manager::Restore)
        .statics("startCounting", &Level14Manager::startCounting, false)
        .needsField("mainCamera", "the defence starts with the follow camera switched on")
        .needsField("AnimatedCamera", "the defence starts with its camera switched off")
        .needsField("canvas1", "the intro hides the HUD and its end shows it again")
        .needsField("distancePoint", "straying is measured from it")
        .needsField("healthBar", "straying takes all the player's health")
        .needsField("explosion", "straying blows the player up");
}

void Level14Manager::awake() {
    // Reset when the scene is created, before any start step: the enemies' start steps of the
    // first frame then always count, whatever order they run in.
    startCounting = false;
}

void Level14Manager::start() {
    AnimatedCamera->setActive(true);
    hidePanelGroup(canvas1);
    // Restore is what sets startShooting, so neither outcome can be reached before this delay has
    // passed.
    invoke(&Level14Manager::Restore, kIntroTime);
    player = findWithTag("Player");
    startShooting = false;
    oneTime = true;
}

void Level14Manager::Restore() {
    mainCamera->setActive(true);
    AnimatedCamera->setActive(false);
    showPanelGroup(canvas1);
    startShooting = true;
}

void Level14Manager::update() {
    // Without startCounting, a scene whose enemies have not started yet would count zero targets
    // and be won at once. The player test protects the position reads below.
    if (!startShooting || !player || !startCounting) return;
    // Tested before the distance, so the win takes precedence within a frame: with no target left
    // and the player 70 units away, the latch closes here and the blast is skipped.
    if (countWithTag("Target") == 0 && oneTime) {
        GameManager::LevelCleared = true;
        oneTime = false;
    }
    distance = Vector3::distance(player->transform().position(), distancePoint->transform().position());
    // The comparison is strict, so exactly 60 units is still allowed. The latch keeps the blast
    // from being created again on each later frame.
    if (distance > kMaxDistance && oneTime) {
        GameObject& blast = instantiate(explosion, player->transform().position(), transform().rotation());
        PlayerHealthbar& health = healthBar->requireComponent<PlayerHealthbar>();
        // Health is zeroed first, so the damage call already starts from an empty bar.
        health.Health = 0.0f;
        health.DecreasingHealthFrom(health.DecreaseHealth, "blast");
        destroy(blast, 2.0f);
        oneTime = false;
    }
}

}  // namespace game
