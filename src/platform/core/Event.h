#pragma once
// Event: a designer-bound event (a button's click, say). Content binds calls to operations of
// components by name, with an optional argument; game code adds listeners at run time. invoke()
// runs the bound calls in order, then the listeners in the order they were added. A failing call
// logs one line and the others still run.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace platform {

struct OpInfo;

struct BoundCall {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    Value arg;
};

class Event {
  public:
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void invoke() const;

    std::vector<BoundCall> calls;

    // Copies keep the bound calls, not the listeners added at run time.
    Event() = default;
    Event(const Event& o) : calls(o.calls) {}
    Event& operator=(const Event& o) {
        calls = o.calls;
        return *this;
    }

  private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace platform
