/*
 * Carries cash from a killed pedestrian to the HUD. MissionPedestrian hands its object to
 * InstantiateCash, which spawns a pickup above it; CashPickUp credits the Cash key when something
 * tagged Player touches it, then refreshes the label and the counter. TotalCash keeps no amount of
 * its own and rereads the key, so the credit must come before CashUpdate.
 */
#include "game/missions/CashPickups.h"

#include <charconv>

#include "game/common/SoundEffects.h"
#include "game/flow/ProgressKeys.h"
#include "game/missions/CutScene.h"
#include "game/missions/MissionHelpers.h"
#include "game/missions/PedestrianTargets.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"

namespace game {

using namespace platform;

namespace {
// Lifts the pickup 2 units along y from the position of the object it is dropped for.
const Vector3 kDropOffset{0.0f, 2.0f, 0.0f};
}  // namespace

// ---- InstantiateCash ----

void InstantiateCash::reflect(Reflect<InstantiateCash>& r) {
    r.field("instantiateCash", &InstantiateCash::instantiateCash)
        .field("cashText", &InstantiateCash::cashText)
        .field("cash", &InstantiateCash::cash)
        .op("InstantiateCashModel", &InstantiateCash::InstantiateCashModel);
}

std::string cashPositionText(const Vector3& p) {
    std::string out = "(";
    const float parts[] = {p.x, p.y, p.z};
    for (size_t i = 0; i < 3; ++i) {
        if (i > 0) out += ", ";
        char buf[48];
        // std::to_chars ignores the locale, and 48 bytes hold even the largest finite float: a
        // sign, 39 digits, the point and two decimals make 43. For example, 1.5 is written as
        // 1.50.
        const auto res = std::to_chars(buf, buf + sizeof buf, parts[i], std::chars_format::fixed, 2);
        out.append(buf, res.ptr);
    }
    return out + ")";
}

void InstantiateCash::InstantiateCashModel(Ref<GameObject> ragd) {
    const Transform& at = ragd->transform();
    // A newer drop replaces the reference, so the label follows the latest pickup while earlier
    // ones stay in the scene.
    cash = &instantiate(instantiateCash, at.position() + kDropOffset, at.rotation());
}

void InstantiateCash::update() {
    // Once the pickup is gone the label keeps its last text.
    if (cash) cashText->text = cashPositionText(cash->transform().position());
}

// ---- CashPickUp ----

void CashPickUp::reflect(Reflect<CashPickUp>& r) {
    r.field("randomCash", &CashPickUp::randomCash)
        .field("totalCash", &CashPickUp::totalCash)
        .op("DestroyCash", &CashPickUp::DestroyCash)
        .needsTagged("CashText", "Text", "a pickup shows the cash it gave")
        .needsTagged("TotalCash", "TotalCash", "a pickup updates the cash counter")
        .needsTagged("Player", "Level12Manager", "the special cash moves the map on",
                     {.ownTags = {"TycoonCash"}});
}

void CashPickUp::start() {
    // The upper bound is exclusive, so the amount is 5 to 9.
    randomCash = Random::range(5, 10);
    totalCash = findWithTag("TotalCash");
    invoke(&CashPickUp::DestroyCash, kLifetime);
}

void CashPickUp::DestroyCash() {
    // The timer is started for the special cash too; this test is what keeps that pickup in place
    // when it fires.
    if (!compareTag("TycoonCash")) destroy(gameObject());
}

// The tag is tried on the collider first and then on the colliding object, so a player whose
// collider sits on an untagged child still counts.
void CashPickUp::onCollisionEnter(const Collision& collision) {
    if (collision.collider && collision.collider->compareTag("Player"))
        collect(collision.collider->gameObject());
    else if (collision.gameObject && collision.gameObject->compareTag("Player"))
        collect(*collision.gameObject);
}

// A pickup placed as a trigger volume is collected the same way.
void CashPickUp::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) collect(other.gameObject());
}

void CashPickUp::collect(GameObject& by) {
    // Several contacts can arrive before the destroyed pickup is gone, and only the first one may
    // pay.
    if (collected_) return;
    // Credited once, and the pickup goes whatever the later steps find missing.
    collected_ = true;
    const bool special = compareTag("TycoonCash");
    const int32_t amount = special ? kSpecialCash : randomCash;
    keys::Cash.add(amount);
    destroy(gameObject());
    Ref<GameObject> label = findWithTag("CashText");
    setLabel(label, "+" + std::to_string(amount));
    if (special) {
        Ref<GameObject> player = findWithTag("Player");
        player->requireComponent<Level12Manager>().level12UpdatePoint();
    }
    by.requireComponent<SoundEffects>().TakeCash();
    setAnimatorBool(label, "Start", true);
    totalCash->requireComponent<TotalCash>().CashUpdate();
}

// ---- CashTextAnimation, TotalCash ----

void CashTextAnimation::reflect(Reflect<CashTextAnimation>& r) {
    r.op("StopAnimation", &CashTextAnimation::StopAnimation);
}

void CashTextAnimation::StopAnimation() {
    requireComponent<Animator>().setBool("Start", false);
}

void TotalCash::reflect(Reflect<TotalCash>& r) {
    r.op("CashUpdate", &TotalCash::CashUpdate);
}

void TotalCash::start() {
    CashUpdate();
}

void TotalCash::CashUpdate() {
    // Reads the key afresh, so the counter is right both at start and after a pickup has added to
    // it.
    requireComponent<Text>().text = std::to_string(keys::Cash.get());
}

// ---- MissionPedestrian ----

void MissionPedestrian::reflect(Reflect<MissionPedestrian>& r) {
    r.inherit<kits::Pedestrian>().op("Shot", &MissionPedestrian::Shot);
}

void MissionPedestrian::Damage(int32_t amount) {
    if (dead) return;
    // Looked up before the damage is applied, so that diedFromDamage finds a current dropper; with
    // none in the scene no cash is dropped.
    drop_ = findObjectOfType<InstantiateCash>();
    defaultDamage(amount);
    // The early return above means dead can only have turned true during this hit, so the score is
    // added once per death.
    if (dead) keys::KillScore.add(kKillScore);
}

void MissionPedestrian::diedFromDamage() {
    if (drop_) drop_->InstantiateCashModel(&gameObject());
}

// Being run over scores the same 100 but asks for no cash here, and a pedestrian already dead is
// ignored.
void MissionPedestrian::RunOver() {
    if (dead) return;
    defaultRunOver();
    keys::KillScore.add(kKillScore);
}

}  // namespace game
