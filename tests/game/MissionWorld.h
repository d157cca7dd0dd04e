#pragma once
// Worlds for the mission and combat tests: the flow worlds' scene list and clips, the mission
// scenes "Level3".."Level15" by name (the scripts compare scene names), and the clips of calls,
// meetings and shots.
#include "game/FlowWorld.h"

namespace mission_support {

inline std::shared_ptr<engine::Content> missionContent() {
    auto c = flow_support::flowContent(3);
    for (int i = 3; i <= 15; ++i) c->addScene({"Level" + std::to_string(i), {}, "scenes/Launch.yaml"});
    c->loadAssets(engine::yaml::parse(R"(
audioClips:
  - {name: ring, length: 2}
  - {name: brief, length: 6}
  - {name: update, length: 5}
  - {name: line_a, length: 3}
  - {name: line_b, length: 4}
  - {name: shot, length: 0.4}
)",
                                      "assets.yaml"));
    return c;
}

class MissionWorld : public flow_support::FlowWorld {
  public:
    MissionWorld() : FlowWorld(missionContent()) {}

    // Frames until `s` seconds of game time have passed (the time scale may change meanwhile).
    void gameSeconds(double s) {
        const double end = world().timeState().time + s - 1e-6;
        while (world().timeState().time < end) world().frame(testing_support::kFrame);
    }
    bool exists(const std::string& path) { return world().resolvePath(path) != nullptr; }
};

}  // namespace mission_support
