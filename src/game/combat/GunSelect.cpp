/*
 * Puts one of the four guns in the player's hand and shows which ones are owned. The choice lives
 * in the GunSelect progress key, which GunFire reads to find the magazines it loads, shows and
 * bills. Each selection goes through select(), which writes the key, then sets the animation
 * layers, then switches models and controls. The ownership pictures are a free function, separate
 * from the selection.
 */
#include "game/combat/GunSelect.h"

#include <string>

#include "game/combat/GunFire.h"
#include "game/common/Guns.h"
#include "game/flow/ProgressKeys.h"
#include "platform/core/Log.h"

namespace game {

using namespace platform;

namespace {

// Slot 0 is the not-owned picture and slot 1 the owned one; a short list or an empty slot is
// skipped.
void showPair(const GunPictures& pictures, bool owned) {
    if (pictures.size() > 0 && pictures[0]) pictures[0]->setActive(!owned);
    if (pictures.size() > 1 && pictures[1]) pictures[1]->setActive(owned);
}

void showIf(const std::vector<Ref<GameObject>>& list, size_t i, bool shown) {
    if (i < list.size() && list[i]) list[i]->setActive(shown);
}

}  // namespace

void showGunOwnership(const GunPictures& pistol, const GunPictures& ak47, const GunPictures& mp5,
                      const GunPictures& lastGun) {
    // The order must follow the index of kGuns, since the loop picks the pair by gun.index.
    const GunPictures* pictures[kGunCount] = {&pistol, &ak47, &mp5, &lastGun};
    for (const Gun& gun : kGuns) {
        const bool owned = keys::Weapon(gun.number).get() == 1;
        showPair(*pictures[gun.index], owned);
        if (gun.index == 1 && owned) log("Im Herer");
    }
}

void GunSelect::reflect(Reflect<GunSelect>& r) {
    r.field("anim", &GunSelect::anim)
        .field("guns", &GunSelect::guns)
        .field("aimingOptions", &GunSelect::aimingOptions)
        .field("shootButtons", &GunSelect::shootButtons)
        .field("pistolImage", &GunSelect::pistolImage)
        .field("Ak47Image", &GunSelect::Ak47Image)
        .field("Mp5Image", &GunSelect::Mp5Image)
        .field("LastGunImage", &GunSelect::LastGunImage)
        .op("PistolSelect", &GunSelect::PistolSelect)
        .op("Ak47Select", &GunSelect::Ak47Select)
        .op("Mp5Select", &GunSelect::Mp5Select)
        .op("oneOtherGun", &GunSelect::oneOtherGun)
        .validate([](const GunSelect& s) -> std::optional<Invalid> {
            // Longer lists pass, shorter ones are refused: 4 guns with 3 aim controls would leave
            // the last gun without one.
            if (s.aimingOptions.size() < s.guns.size())
                return Invalid{"aimingOptions", "needs an aim control for each of the " +
                                                    std::to_string(s.guns.size()) + " guns"};
            if (s.shootButtons.size() < s.guns.size())
                return Invalid{"shootButtons", "needs a fire control for each of the " +
                                                   std::to_string(s.guns.size()) + " guns"};
            return std::nullopt;
        });
}

void GunSelect::awake() {
    // Set as early as awake because GunFire::start reads this key to choose whose magazine to
    // load.
    keys::GunSelect.set(0);
}

void GunSelect::start() {
    anim = getComponent<Animator>();
    keys::GunSelect.set(0);
    showGunOwnership(pistolImage, Ak47Image, Mp5Image, LastGunImage);
}

void GunSelect::PistolSelect() {
    select(0);
}
void GunSelect::Ak47Select() {
    select(1);
}
void GunSelect::Mp5Select() {
    select(2);
}
void GunSelect::oneOtherGun() {
    select(3);
}

void GunSelect::select(int32_t gun) {
    // Written before a model is shown, since a gun starting up reads the key for its bullet
    // counts.
    keys::GunSelect.set(gun);
    // Layers change only during an aim; otherwise GunFire::AimingNow sets them when the next aim
    // begins.
    if (GunFire::aiming && anim) {
        anim->setLayerWeight(GunFire::kPistolLayer, gun == 0 ? 1.0f : 0.0f);
        anim->setLayerWeight(GunFire::kLongGunLayer, gun == 0 ? 0.0f : 1.0f);
    }
    // For gun 2 of four, entry 2 is shown and 0, 1 and 3 are hidden. Hiding a model makes its
    // GunFire release the trigger and drop a running reload.
    for (size_t i = 0; i < guns.size(); ++i) {
        const bool shown = static_cast<int32_t>(i) == gun;
        showIf(guns, i, shown);
        showIf(aimingOptions, i, shown);
        showIf(shootButtons, i, shown);
        if (!shown && gun == 0) log(std::to_string(i));
    }
}

}  // namespace game
