#pragma once
// Scene files (YAML): objects with children, tags, layers, active flags, position, rotation and
// scale, components with fields by name, refs by path, assets by name, and templates (the file's
// own and the shared ones under content/templates/). A file with any error is refused whole with
// "file:line:column: what and where"; nothing of it is left behind.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/yaml/Yaml.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"

namespace engine {

class World;

// A scene built outside the running one: its objects exist but are not live and have had no hook.
struct StagedScene {
    std::string name;
    std::vector<platform::GameObject*> roots;
    std::vector<platform::GameObject*> templateRoots;
    std::unordered_map<std::string, platform::Template> templates;
};

// Where each component of a staged scene was written: its entry in the file (or in its template's),
// or the `template:` key of an object copied from a template. A component listed twice has the
// later place.
using ComponentPlaces = std::vector<std::pair<const platform::Component*, yaml::Node>>;

class SceneLoader {
  public:
    // Builds a scene from a parsed file; `listName` is the scene list's name for it (empty: the
    // file's own `scene:` name, or its file name). Throws yaml::Error. With `places`, records where
    // each component was written (valid while the documents are).
    static std::unique_ptr<StagedScene> build(World& world, const yaml::Document& doc,
                                              const std::string& listName, ComponentPlaces* places = nullptr);
    // Makes a staged scene the running one: registers its objects, then runs awake and onEnable.
    static void commit(World& world, StagedScene& scene);
    // Frees a staged scene that will not run.
    static void discard(World& world, StagedScene& scene);

  private:
    class Builder;
};

}  // namespace engine
