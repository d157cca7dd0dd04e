#pragma once
// TaptoContinue: the tap-to-continue screen. Five seconds after it starts it loads the next scene
// of the list in the background; LoadingPercentage1 follows that load.
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneManager.h"

namespace game {

class TaptoContinue : public platform::Behaviour {
  public:
    static inline std::shared_ptr<platform::AsyncOperation> async1;

    static void reflect(platform::Reflect<TaptoContinue>& r);

    void start() override;
    void LoadMenu();
};

}  // namespace game
