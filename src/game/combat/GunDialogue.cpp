/*
 * Opens and closes the dialogue through one animator bool, "Open". The ownership pictures are set
 * only on opening, from the weapon keys that showGunOwnership reads.
 */
#include "game/combat/GunDialogue.h"

namespace game {

using namespace platform;

void GunDialogue::reflect(Reflect<GunDialogue>& r) {
    r.field("anim", &GunDialogue::anim)
        .field("pistolImage", &GunDialogue::pistolImage)
        .field("Ak47Image", &GunDialogue::Ak47Image)
        .field("Mp5Image", &GunDialogue::Mp5Image)
        .field("LastGunImage", &GunDialogue::LastGunImage)
        .op("SelectingGuns", &GunDialogue::SelectingGuns)
        .op("CloseSelection", &GunDialogue::CloseSelection);
}

void GunDialogue::start() {
    anim = getComponent<Animator>();
}

void GunDialogue::SelectingGuns() {
    anim->setBool("Open", true);
    // A weapon key that changes while the dialogue is open shows up at the next opening.
    showGunOwnership(pistolImage, Ak47Image, Mp5Image, LastGunImage);
}

void GunDialogue::CloseSelection() {
    anim->setBool("Open", false);
}

}  // namespace game
