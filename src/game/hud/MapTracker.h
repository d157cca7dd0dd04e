#pragma once
// MapTracker: shows its own object on the mission mini-map for as long as the object is around
// (the police, who come and go with the mission). At its start it copies `icon`, an icon kept
// switched off in the map's view area, beside it (named after the object: "Police1Icon"); after every frame's
// map step it places the copy the way the map places its own targets (`MiniMapNox::Calculate`, so the same
// turn, scroll and pinning to the edge). The copy is shown while the object is active and goes with it.
#include "game/hud/MiniMapNox.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"

namespace game {

class MapTracker : public platform::Behaviour {
  public:
    platform::Ref<MiniMapNox> map;
    platform::Ref<platform::Image> icon;

    static void reflect(platform::Reflect<MapTracker>& r);

    void start() override;
    void lateUpdate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The copy of the icon this object shows (empty before the start step).
    platform::Image* shown() const { return shown_.get(); }

  private:
    platform::Ref<platform::Image> shown_;
};

}  // namespace game
