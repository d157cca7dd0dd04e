#pragma once
// GunDialogue: the weapon-choice dialogue of the in-game screen. It opens ("Open" on its own
// animator) and closes, and each opening refreshes the owned and not-owned gun pictures.
#include "game/combat/GunSelect.h"
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace game {

class GunDialogue : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    GunPictures pistolImage;
    GunPictures Ak47Image;
    GunPictures Mp5Image;
    GunPictures LastGunImage;

    static void reflect(platform::Reflect<GunDialogue>& r);

    void start() override;

    void SelectingGuns();
    void CloseSelection();
};

}  // namespace game
