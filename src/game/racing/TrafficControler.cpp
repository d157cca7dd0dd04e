#include "game/racing/TrafficControler.h"

namespace game {

using namespace platform;

void TrafficControler::reflect(Reflect<TrafficControler>& r) {
    r.field("Vehicles", &TrafficControler::Vehicles).field("dist", &TrafficControler::dist);
}

void TrafficControler::update() {
    // The table grows to the list when the scene gave it fewer entries.
    if (dist.size() < Vehicles.size()) dist.resize(Vehicles.size(), 0.0f);
    const Vector3 here = transform().position();
    for (size_t i = 0; i < Vehicles.size(); ++i)
        dist[i] = Vector3::distance(here, Vehicles[i]->transform().position());
}

}  // namespace game
