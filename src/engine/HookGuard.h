#pragma once
// Hook calls isolated from each other: an exception thrown by a component's hook (a
// MissingReference or any other) logs one line naming the object, the component and the hook.
#include <exception>

#include "platform/core/Component.h"

namespace engine {

// Logs "path: Type.hook: what".
void reportHookError(const platform::Component& c, const char* hook, const char* what);

// Calls `fn` as hook `hook` of `c`, logging any exception as one line.
template <class F>
void guardHook(const platform::Component& c, const char* hook, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        reportHookError(c, hook, e.what());
    } catch (...) {
        reportHookError(c, hook, "unknown exception");
    }
}

}  // namespace engine
