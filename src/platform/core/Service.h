#pragma once
// Services: the runtime parts behind the platform components (physics, animation, audio, UI,
// render, device, ...). Each area declares an abstract service here in platform/; the engine
// provides an implementation to every world (engine/Services.cpp). Components find theirs with
// findService<S>(), which is null when no world runs or the world has none.
#include "platform/core/Runtime.h"

namespace platform {

class Service {
  public:
    virtual ~Service() = default;
};

// One key per service interface type.
template <class S>
const void* serviceKey() {
    static const char key = 0;
    return &key;
}

template <class S>
S* findService() {
    Runtime* r = Runtime::current();
    return r ? static_cast<S*>(r->service(serviceKey<S>())) : nullptr;
}

}  // namespace platform
