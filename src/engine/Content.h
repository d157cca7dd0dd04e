#pragma once
// Content: the game's data folder. It reads the scene list (scenes.yaml) and the asset list
// (assets.yaml) at start, and parses scene and template files on demand (each file once).
// Every path it opens stays inside the content root.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/yaml/Yaml.h"
#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace engine {

class Content {
  public:
    struct SceneEntry {
        std::string name;
        std::vector<std::string> aliases;
        std::string file;  // relative to the root
    };

    // Reads `root`/scenes.yaml and `root`/assets.yaml (either may be absent). Throws yaml::Error.
    static std::shared_ptr<Content> load(const std::string& root);
    // No scenes and no assets, rooted at `root` (tests build on it).
    static std::shared_ptr<Content> empty(const std::string& root = ".");
    // Where the content folder is: $STREETLINE_CONTENT, else <prefix>/share/streetline beside an
    // installed executable, else (for the build folder's executables) the source tree's content.
    // Throws std::runtime_error when none applies.
    static std::string defaultRoot();

    ~Content();
    const std::string& root() const { return root_; }
    const std::vector<SceneEntry>& scenes() const { return scenes_; }
    std::optional<int> indexOf(std::string_view nameOrAlias) const;
    void addScene(SceneEntry entry);

    // The asset named `name` that `accepts` takes (the field's type), or nullptr. A model is read
    // from its file the first time it is found (ModelRefused, naming the model, when it cannot be).
    platform::Asset* findAsset(std::string_view name, bool (*accepts)(platform::Object*)) const;
    platform::Asset* findAsset(std::string_view name, const platform::TypeInfo& type) const;
    const std::vector<std::unique_ptr<platform::Asset, void (*)(platform::Asset*)>>& assets() const {
        return assets_;
    }
    // Reads an asset list (assets.yaml) text into this content. Throws yaml::Error.
    void loadAssets(const yaml::Document& doc);

    // The folders a model's file is looked for in, in order: the generated models, then the
    // content's own models/ (set by load; tests may point them elsewhere).
    void setModelFolders(std::vector<std::string> folders) { modelFolders_ = std::move(folders); }
    const std::vector<std::string>& modelFolders() const { return modelFolders_; }
    // Reads a model's file now if it was not read yet. Throws ModelRefused.
    void loadModel(platform::Asset& model) const;

    // A file under the root, parsed once. Throws yaml::Error (also for a path leaving the root).
    const yaml::Document& document(const std::string& relativePath);
    // The relative file of a shared template, if there is one.
    std::optional<std::string> templateFile(std::string_view name) const;
    // The relative file of a shared scene part (objects a scene includes as its own), if there is one.
    std::optional<std::string> partFile(std::string_view name) const;
    // The full path of a file under the root; throws std::invalid_argument for paths that would leave it.
    std::string resolve(std::string_view relativePath) const;

    // Layer names usable in scene files ("Default", "Ignore Raycast", ... and those of scenes.yaml).
    std::optional<int> layer(std::string_view name) const;

  private:
    std::optional<std::string> fileIn(std::string_view folder, std::string_view name) const;
    explicit Content(std::string root);
    std::string root_;
    std::vector<SceneEntry> scenes_;
    std::unordered_map<std::string, int> sceneIndex_;
    std::vector<std::unique_ptr<platform::Asset, void (*)(platform::Asset*)>> assets_;
    std::unordered_map<std::string, std::vector<platform::Asset*>> assetsByName_;
    std::map<std::string, std::unique_ptr<yaml::Document>> documents_;
    // Scene files by the scene list entry that names them (the list's file and the entry's place).
    struct Listed {
        std::string list;
        yaml::Mark at;
        std::string scene;
    };
    std::unordered_map<std::string, Listed> listedAt_;
    std::map<std::string, int, std::less<>> layers_;
    std::vector<std::string> modelFolders_;
    // Models whose files were read (models are read on first use, so a run reads only its own).
    mutable std::unordered_map<const platform::Asset*, bool> modelsRead_;
};

}  // namespace engine
