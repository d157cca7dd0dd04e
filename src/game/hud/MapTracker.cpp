/*
 * Gives a scene object its own mini-map icon: start clones the template icon, and each late step
 * hands the clone to the map for placing. The enable, disable and destroy handlers keep the clone
 * in step with the object, and test `shown_` first because it is empty until start has run.
 */
#include "game/hud/MapTracker.h"

namespace game {

using namespace platform;

void MapTracker::reflect(Reflect<MapTracker>& r) {
    r.field("map", &MapTracker::map).field("icon", &MapTracker::icon);
    r.needsField("map", "nothing places the icon on the mini-map")
        .needsField("icon", "there is no icon to show on the mini-map");
}

void MapTracker::start() {
    GameObject& source = icon->gameObject();
    GameObject& copy = instantiate(source, source.transform().parent());
    copy.setName(gameObject().name() + "Icon");  // "Police1Icon": one for each object it stands for
    copy.setActive(true);
    shown_ = copy.getComponent<Image>();
}

void MapTracker::lateUpdate() {
    // The false marks a target, not the player, so this call does not turn or scroll the map.
    if (map && shown_) map->Calculate(Ref<GameObject>(&gameObject()), shown_, false);
}

void MapTracker::onEnable() {
    if (shown_) shown_->gameObject().setActive(true);
}

void MapTracker::onDisable() {
    if (shown_) shown_->gameObject().setActive(false);
}

void MapTracker::onDestroy() {
    if (shown_) destroy(shown_->gameObject());
}

}  // namespace game
