#pragma once
// Scene management as game code sees it. The scene list (content/scenes.yaml) gives every scene a
// number, its order in the list, and may give it aliases ("menu" and "Menu"). A load takes effect
// at the end of the frame: the old scene's objects, timed calls and routines go.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A background scene load. progress() rises from 0.0 over at least three frames and is exactly
// 1.0 only once the new scene is running (isDone()). A load that fails (a broken scene file) ends
// with isDone() and failed() true and progress() below 1.0.
class AsyncOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return sceneName_; }
    const std::string& error() const { return error_; }

    // Used by the runtime.
    void setProgress(float p) { progress_ = p; }
    void finish() {
        progress_ = 1.0f;
        done_ = true;
    }
    void fail(std::string error) {
        failed_ = true;
        done_ = true;
        error_ = std::move(error);
    }
    explicit AsyncOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}

  private:
    std::string sceneName_;
    std::string error_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
  public:
    // Unknown names and numbers log one line and change nothing.
    static void loadScene(std::string_view name);
    static void loadScene(int index);
    static std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
    static const std::string& activeSceneName();
    static int activeSceneIndex();
    static int sceneCount();
};

}  // namespace platform
