#pragma once
// GunSelect: on the player character, switches the active gun when one of the four select
// buttons is pressed, records the choice in "GunSelect" (read by the guns' start steps) and shows
// which guns are owned. Every mission starts with the pistol: "GunSelect" is set to 0 as the
// component is created, before any gun's start step reads it.
//
// The select operations accept any gun; offering them only for owned guns is up to the scene's
// controls. A scene whose aim or fire controls are fewer than its guns is refused at load.
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

using GunPictures = std::vector<platform::Ref<platform::GameObject>>;

// For each pair ("Weapon1", pistol) .. ("Weapon4", last gun): the owned look (element 1) when the
// key holds 1, the not-owned look (element 0) otherwise. Logs "Im Herer" when "Weapon2" holds 1.
void showGunOwnership(const GunPictures& pistol, const GunPictures& ak47, const GunPictures& mp5,
                      const GunPictures& lastGun);

class GunSelect : public platform::Behaviour {
  public:
    platform::Ref<platform::Animator> anim;
    std::vector<platform::Ref<platform::GameObject>> guns;
    std::vector<platform::Ref<platform::GameObject>> aimingOptions;
    std::vector<platform::Ref<platform::GameObject>> shootButtons;
    GunPictures pistolImage;
    GunPictures Ak47Image;
    GunPictures Mp5Image;
    GunPictures LastGunImage;

    static void reflect(platform::Reflect<GunSelect>& r);

    void awake() override;
    void start() override;

    void PistolSelect();
    void Ak47Select();
    void Mp5Select();
    void oneOtherGun();

    // Selecting gun `gun` (0 pistol, 1 AK-47, 2 MP5, 3 RPG).
    void select(int32_t gun);
};

}  // namespace game
