#pragma once
// Dispatch: which behaviours get which per-frame hook, in the order they joined, and the lifecycle
// hooks around joining and going. A behaviour that went leaves a gap (null or dead) that the
// end-of-frame upkeep closes; hooks reach only behaviours that are enabled, active, live and
// started.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/Gui.h"

namespace engine {

class Dispatch {
  public:
    // Lists a live behaviour for the hooks its type has, and for start unless it started.
    void add(platform::Behaviour& b);
    // Frame step 3: start for the behaviours that are running; the others keep waiting.
    void start();
    void update();
    void fixedUpdate();
    void lateUpdate();
    void onGui(platform::Gui& gui);
    // Drops the behaviours that went.
    void compact();
    void clear();

    // awake, then onEnable if the behaviour is still there and running.
    static void awaken(platform::Component& c);
    // onDisable for every running behaviour, then onDestroy for every awake one. A behaviour gets
    // each at most once, also when its object is destroyed again from a hook.
    static void destroyHooks(const std::vector<platform::Handle>& components);

  private:
    std::vector<platform::Behaviour*> updateList_, lateList_, fixedList_, guiList_;
    std::vector<platform::Behaviour*> pendingStart_;
    // start's scratch: the behaviours due this frame and those that keep waiting.
    std::vector<platform::Behaviour*> due_, waiting_;
};

}  // namespace engine
