#pragma once
// TrafficControler: keeps the straight-line distance from its own object to each of a list of
// vehicles, every frame (for whoever wants to know which car is near).
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class TrafficControler : public platform::Behaviour {
  public:
    std::vector<platform::Ref<platform::GameObject>> Vehicles;
    std::vector<float> dist;

    static void reflect(platform::Reflect<TrafficControler>& r);

    void update() override;
};

}  // namespace game
