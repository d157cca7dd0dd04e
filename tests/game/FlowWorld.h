#pragma once
// Worlds for the game-flow tests: the shipped panel controller, a few clips, the person model, and
// a scene list of numbered scenes "S0".."S<n-1>" followed by "Menu" (alias "menu"), so that tests can run a
// scene at any scene number. Listed scenes other than the one a test builds load the launch scene file.
#include <string>

#include "engine/Paths.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "support/TestWorld.h"

namespace flow_support {

inline std::shared_ptr<engine::Content> flowContent(int numbered = 10) {
    auto c = engine::Content::empty(testing_support::sourcePath("content"));
    // The people's controllers play the generated person model's clips.
    c->setModelFolders({engine::generatedModelsFolder()});
    for (int i = 0; i < numbered; ++i) c->addScene({"S" + std::to_string(i), {}, "scenes/Launch.yaml"});
    c->addScene({"Menu", {"menu"}, "scenes/Launch.yaml"});
    c->addScene({"WeaponStore", {}, "scenes/Launch.yaml"});
    c->addScene({"Home", {}, "scenes/Launch.yaml"});
    c->addScene({"SampleScene", {}, "scenes/Launch.yaml"});
    c->addScene({"SplashScene", {}, "scenes/Launch.yaml"});
    c->loadAssets(engine::yaml::parse(R"(
audioClips:
  - {name: cheer, length: 2}
  - {name: fanfare, length: 2}
  - {name: click, length: 0.2}
  - {name: death, length: 1.5}
  - {name: theme, length: 60}
  - {name: coins, length: 0.5}
  - {name: boo, length: 2}
models:
  - {name: person_player, file: person_player.glb}
)",
                                      "assets.yaml"));
    return c;
}

// A panel: the shipped fading controller, a group and the Menu on top.
inline std::string panel(const std::string& name, const std::string& indent, const std::string& extra = "") {
    return indent + "- name: " + name + "\n" + indent + "  components:\n" + indent +
           "    - CanvasGroup: {}\n" + indent + "    - Animator: {controller: panel}\n" + indent +
           "    - Menu\n" + extra;
}

// A mission scene named `sceneName` (at its number in the list): the referee, the panel controller, the HUD
// canvas and its panels, and a player whose sound-effect player plays "cheer" for a clear ("fanfare" plays on
// the manager's own one for a loss).
inline std::string missionScene(const std::string& sceneName) {
    return "scene: " + sceneName + R"(
objects:
  - name: Manager
    components:
      - AudioSource: {playOnAwake: false}
      - SoundEffects: {missionComplete: fanfare}
      - gamplaymanager: {CurrentMenu: Canvas/HUD/Controls, gamplaymenu: Canvas/HUD/Controls, loadingmenu: Canvas/Loading, canvasMain: Canvas/HUD}
      - GameManager: {Levelclear_menu: Canvas/Cleared, Pause_Menu: Canvas/Pause, GameOver_Menu: Canvas/Lost, gameplaymenu: Canvas/HUD/Controls, Manager: Manager, canvasMain: Canvas/HUD}
  - name: Player
    tag: Player
    components: [AudioSource: {playOnAwake: false}, SoundEffects: {missionComplete: cheer}]
  - name: Canvas
    components: [Canvas]
    children:
      - name: HUD
        components: [CanvasGroup: {}]
        children:
)" + panel("Controls", "          ") +
           panel("Pause", "      ") + panel("Cleared", "      ") + panel("Lost", "      ") +
           panel("Loading", "      ");
}
inline std::string missionScene(int scene) {
    return missionScene("S" + std::to_string(scene));
}

// What `streetline list`, scene files and scenario expectations see of a class: its field names, in
// declaration order (statics are listed apart).
inline std::vector<std::string> fieldNames(const char* type) {
    std::vector<std::string> names;
    if (const platform::TypeInfo* t = platform::Registry::instance().find(type))
        for (const platform::FieldInfo& f : t->fields) names.push_back(f.name);
    return names;
}

class FlowWorld : public testing_support::TestWorld {
  public:
    explicit FlowWorld(int numbered = 10) : TestWorld(flowContent(numbered)) {}
    explicit FlowWorld(std::shared_ptr<engine::Content> content) : TestWorld(std::move(content)) {}

    bool panelOpen(const std::string& path) { return get<platform::Animator>(path).getBool("isOpen"); }
    std::string panelState(const std::string& path) {
        return get<platform::Animator>(path).currentStateName(0);
    }
};

}  // namespace flow_support
