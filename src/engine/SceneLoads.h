#pragma once
// SceneLoads: the scene changes a world was asked for and has not made yet. An immediate load
// replaces every load still waiting and switches in at the end of the frame; a background load
// reads its file in its first frame, builds the scene in its second, climbs in even steps to 0.9
// and switches in once its frames have passed. A load that fails is dropped with one log line.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SceneLoader.h"
#include "platform/scene/SceneManager.h"

namespace engine {

class Content;

class SceneLoads {
  public:
    struct Load {
        std::string name;
        int index = -1;
        std::string file;
        std::shared_ptr<platform::AsyncOperation> op;  // null for an immediate load
        int stage = 0;
        std::unique_ptr<StagedScene> staged;
    };
    // What the loads ask of the world that runs them.
    class Host {
      public:
        // Builds the load's scene into load.staged; the error text on failure.
        virtual std::optional<std::string> build(Load& load) = 0;
        virtual void discard(StagedScene& staged) = 0;
        // Makes the built scene the running one.
        virtual void switchTo(Load& load) = 0;

      protected:
        ~Host() = default;
    };

    SceneLoads(Host& host, Content& content) : host_(host), content_(content) {}
    SceneLoads(const SceneLoads&) = delete;
    SceneLoads& operator=(const SceneLoads&) = delete;

    // Queues a load of a listed scene (`what` names the call in the log line when the list lacks
    // it). Returns the operation of a background load (a failed one for an unknown scene), or null.
    std::shared_ptr<platform::AsyncOperation> request(const char* what, std::string_view name, bool async);
    std::shared_ptr<platform::AsyncOperation> request(const char* what, int index, bool async);
    // The end-of-frame step: moves the first load on, switching it in when it is done.
    void advance();
    // Frees every waiting load without a word (the world goes).
    void dropAll();

    // How many frames a background load builds over (2 or more; 3 unless set).
    void setFrames(int frames) { frames_ = frames < 2 ? 2 : frames; }
    int frames() const { return frames_; }

  private:
    std::shared_ptr<platform::AsyncOperation> queue(int index, bool async);

    Host& host_;
    Content& content_;
    std::vector<Load> loads_;
    int frames_ = 3;
};

}  // namespace engine
