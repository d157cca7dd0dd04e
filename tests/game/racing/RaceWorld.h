#pragma once
// Worlds for the racing tests: the shipped content (the racing menu and the race scene) with the
// store set before the scene starts.
#include <map>
#include <string>

#include "game/FlowWorld.h"
#include "platform/physics/Collider.h"
#include "platform/store/Prefs.h"

namespace racing_support {

class RaceWorld : public flow_support::FlowWorld {
  public:
    RaceWorld() : FlowWorld(engine::Content::load(testing_support::sourcePath("content"))) {}

    // Writes `prefs`, loads the named scene of the list and runs its first frame (start steps).
    void open(const std::string& scene, const std::map<std::string, int>& prefs = {}) {
        for (const auto& [k, v] : prefs) platform::Prefs::setInt(k, v);
        if (auto err = world().loadSceneNow(scene)) throw std::runtime_error(*err);
        frames(1);
    }

    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    // The collider of a zone or a car, as a trigger entry passes it.
    platform::Collider& collider(const std::string& path) { return get<platform::Collider>(path); }
    int key(const std::string& name) { return platform::Prefs::getInt(name); }
    // How many log lines contain `part`.
    int logCount(const std::string& part) const {
        int n = 0;
        for (const auto& l : log())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace racing_support
