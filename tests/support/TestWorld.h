#pragma once
// TestWorld: a world for C++ tests. Memory store, fixed seed, a 1280x720 screen, frames of 1/60 s,
// the log captured from construction on. Scenes are built in code or from YAML text or files.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/MemoryStore.h"
#include "engine/SceneLoader.h"
#include "engine/ScriptedInput.h"
#include "engine/World.h"
#include "engine/yaml/Yaml.h"
#include "platform/core/Log.h"

namespace testing_support {

inline constexpr float kFrame = 1.0f / 60.0f;

inline std::string sourcePath(const std::string& rel) {
    return std::string(STREETLINE_SOURCE_DIR) + "/" + rel;
}

class TestWorld {
  public:
    explicit TestWorld(std::shared_ptr<engine::Content> content = nullptr, uint64_t seed = 7) {
        platform::Log::clear();
        engine::WorldOptions o;
        o.content = content ? std::move(content) : engine::Content::empty(sourcePath("tests/fixtures"));
        o.seed = seed;
        world_ = std::make_unique<engine::World>(std::move(o));
    }

    engine::World& world() { return *world_; }
    engine::World* operator->() { return world_.get(); }
    engine::ScriptedInput& input() { return *world_->scriptedInput(); }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world_->frame(dt);
    }
    // Frames until `s` seconds of unscaled time have passed.
    void seconds(float s, float dt = kFrame) {
        const double end = world_->timeState().unscaledTime + s - 1e-6;
        while (world_->timeState().unscaledTime < end) world_->frame(dt);
    }

    // Loads a scene from YAML text as if it were a scene file; throws yaml::Error when refused.
    void loadYaml(const std::string& text, const std::string& fileName = "test.yaml") {
        auto doc = engine::yaml::parse(text, fileName);
        auto err = loadDoc(doc);
        if (err) throw std::runtime_error(*err);
    }
    std::optional<std::string> tryLoadYaml(const std::string& text,
                                           const std::string& fileName = "test.yaml") {
        try {
            auto doc = engine::yaml::parse(text, fileName);
            return loadDoc(doc);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    }

    platform::GameObject& object(const std::string& name) { return platform::GameObject::create(name); }

    // The running scene's object at `path`, and its first component of type T; both throw when
    // there is none.
    platform::GameObject& at(const std::string& path) {
        auto* o = world_->resolvePath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = at(path).template getComponent<T>();
        if (!c) throw std::runtime_error("no component at " + path);
        return *c;
    }

    const std::vector<std::string>& log() const { return platform::Log::lines(); }
    bool logged(const std::string& part) const {
        for (const auto& l : platform::Log::lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

  private:
    std::optional<std::string> loadDoc(const engine::yaml::Document& doc) {
        return world_->loadSceneDocument(doc);
    }
    std::unique_ptr<engine::World> world_;
};

}  // namespace testing_support
