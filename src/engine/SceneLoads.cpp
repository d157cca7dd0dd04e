/*
 * Turns load requests into a queue and works it off one step per call of advance, at the front
 * entry only, so later loads wait until the first has switched in or failed. Both request
 * overloads check the scene before queue touches the list, so a bad name or number leaves waiting
 * loads alone. The host does the building, discarding and switching, while the operation carries
 * progress and the outcome back to the caller.
 */
#include "engine/SceneLoads.h"

#include <exception>
#include <utility>

#include "engine/Content.h"
#include "platform/core/Log.h"

namespace engine {

using platform::log;

namespace {
std::shared_ptr<platform::AsyncOperation> unknownScene(std::string name) {
    auto op = std::make_shared<platform::AsyncOperation>(std::move(name));
    op->fail("no such scene");
    return op;
}
}  // namespace

// Needs an index already checked against the scene list, since the cast and lookup here check
// nothing.
std::shared_ptr<platform::AsyncOperation> SceneLoads::queue(int index, bool async) {
    const auto& entry = content_.scenes()[static_cast<size_t>(index)];
    Load load;
    load.name = entry.name;
    load.index = index;
    load.file = entry.file;
    if (async) {
        load.op = std::make_shared<platform::AsyncOperation>(entry.name);
    } else {
        // An immediate load replaces whatever was still loading.
        for (auto& l : loads_) {
            if (l.op) l.op->fail("replaced by a later load of \"" + entry.name + "\"");
            if (l.staged) host_.discard(*l.staged);
        }
        loads_.clear();
    }
    loads_.push_back(std::move(load));
    return loads_.back().op;
}

std::shared_ptr<platform::AsyncOperation> SceneLoads::request(const char* what, std::string_view name,
                                                              bool async) {
    auto index = content_.indexOf(name);
    if (!index) {
        log(std::string(what) + ": no scene \"" + std::string(name) + "\" in the scene list");
        return async ? unknownScene(std::string(name)) : nullptr;
    }
    return queue(*index, async);
}

std::shared_ptr<platform::AsyncOperation> SceneLoads::request(const char* what, int index, bool async) {
    const int count = static_cast<int>(content_.scenes().size());
    if (index >= 0 && index < count) return queue(index, async);
    log(std::string(what) + ": no scene number " + std::to_string(index) + " in the scene list (" +
        std::to_string(count) + " scenes)");
    return async ? unknownScene(std::to_string(index)) : nullptr;
}

void SceneLoads::advance() {
    if (loads_.empty()) return;
    Load& load = loads_.front();
    if (load.op) {
        // With 3 frames, stages 0, 1 and 2 set progress to 0.3, 0.6 and 0.9, and the fourth call
        // falls through to the switch. The minimum of 2 frames ensures stage 1 has built the scene
        // by then.
        if (load.stage < frames_) {
            const int stage = load.stage++;
            if (stage == 0) {
                try {
                    content_.document(load.file);
                } catch (const std::exception& e) {
                    log(std::string("loadSceneAsync: \"") + load.name + "\" refused: " + e.what());
                    // The operation must fail before the erase, which destroys the entry that load
                    // refers to.
                    load.op->fail(e.what());
                    loads_.erase(loads_.begin());
                    return;
                }
            } else if (stage == 1) {
                if (auto err = host_.build(load)) {
                    log("loadSceneAsync: \"" + load.name + "\" refused: " + *err);
                    load.op->fail(*err);
                    loads_.erase(loads_.begin());
                    return;
                }
            }
            load.op->setProgress(static_cast<float>((stage + 1) * 0.9 / frames_));
            return;
        }
    } else if (auto err = host_.build(load)) {
        log("loadScene: \"" + load.name + "\" refused: " + *err);
        loads_.erase(loads_.begin());
        return;
    }
    // Moved out and erased before the switch, so a request made during switchTo can change the
    // queue without touching the load being switched in.
    Load done = std::move(load);
    loads_.erase(loads_.begin());
    host_.switchTo(done);
    if (done.op) done.op->finish();
}

void SceneLoads::dropAll() {
    for (auto& l : loads_)
        if (l.staged) host_.discard(*l.staged);
    loads_.clear();
}

}  // namespace engine
