#pragma once
// CheckPoints: a chain of checkpoints passed in order. Only the next checkpoint and its map marker
// are shown, so only it can be passed; passing it shows the one after.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace game {

class CheckPoints : public platform::Behaviour {
  public:
    int32_t counter = 0;
    std::vector<platform::Ref<platform::GameObject>> checkPoints;
    std::vector<platform::Ref<platform::GameObject>> checkPointsMap;

    static void reflect(platform::Reflect<CheckPoints>& r);

    void start() override;
    void UpdateCheckPoint();

  private:
    // Shows checkpoint `next` and its marker, hides all others.
    void showOnly(int64_t next);
};

}  // namespace game
