/*
 * Registers the action spot's three data fields under their own names and adds no behaviour.
 */
#include "game/camera/TriggerAction.h"

namespace game {

using namespace platform;

void TriggerAction::reflect(Reflect<TriggerAction>& r) {
    r.field("autoAction", &TriggerAction::autoAction)
        .field("message", &TriggerAction::message)
        .field("target", &TriggerAction::target);
}

}  // namespace game
