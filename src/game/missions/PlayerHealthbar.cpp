/*
 * Hits of different kinds all end in DecreasingHealthBy, which lowers Health, redraws the bar and
 * starts the death when nothing is left. The cause of a loss travels beside the amount in cause_,
 * which stays at the shot's value except during DecreasingHealthFrom. The oneTime latch, armed in
 * start(), lets only one death through.
 */
#include "game/missions/PlayerHealthbar.h"

#include "game/common/Shooters.h"
#include "game/common/SoundEffects.h"
#include "game/flow/GameManager.h"
#include "kits/people/RagdollPose.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"

namespace game {

using namespace platform;

void PlayerHealthbar::reflect(Reflect<PlayerHealthbar>& r) {
    r.field("Health", &PlayerHealthbar::Health)
        .field("DecreaseHealth", &PlayerHealthbar::DecreaseHealth)
        .field("player", &PlayerHealthbar::player)
        .field("playerRagd", &PlayerHealthbar::playerRagd)
        .field("oneTime", &PlayerHealthbar::oneTime)
        .op("DecreasingHealth", &PlayerHealthbar::DecreasingHealth)
        .op("DecreasingHealthBy", &PlayerHealthbar::DecreasingHealthBy)
        .needsTagged("HealthBar", "PlayerHealthbar", "shots and blasts find the health bar by its tag")
        .needsTagged("Player", "", "an empty health bar takes the player away");
}

void PlayerHealthbar::start() {
    player = findWithTag("Player");
    oneTime = true;
}

void PlayerHealthbar::DecreasingHealth() {
    DecreasingHealthBy(DecreaseHealth);
}

// With Health at 30 and an amount of 10, the fill becomes 0.2. Hits after the death still lower
// the number but no longer reach die().
void PlayerHealthbar::DecreasingHealthBy(float amount) {
    Health -= amount;
    requireComponent<Image>().setFillAmount(Health / kFullHealth);
    if (Health <= 0.0f && oneTime) die();
}

// cause_ is set before the hit because die() reads it inside that call, and is put back afterwards
// so a later shot is not blamed on this blow.
void PlayerHealthbar::DecreasingHealthFrom(float amount, std::string_view cause) {
    cause_ = cause;
    DecreasingHealthBy(amount);
    cause_ = "shotDead";
}

// The ragdoll copies the living player's place and pose, so it must be made before the player is
// destroyed.
void PlayerHealthbar::die() {
    oneTime = false;
    if (player && playerRagd)
        kits::poseRagdollLike(
            instantiate(playerRagd, player->transform().position(), player->transform().rotation()), *player);
    Time::setTimeScale(kDeathTimeScale);
    // Without the camera's audio source or sound-effect player only the sound is skipped.
    if (GameObject* camera = findWithTag("MainCamera")) {
        if (auto* music = camera->getComponent<AudioSource>()) music->stop();
        if (auto* sounds = camera->getComponent<SoundEffects>()) sounds->DieSoundEffect();
    }
    shootersFire = false;
    if (player) destroy(*player);
    GameManager::lose(cause_);
}

}  // namespace game
