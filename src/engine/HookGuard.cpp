/*
 * Builds the log line for a hook that threw; guardHook calls it from its catch blocks.
 */
#include "engine/HookGuard.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

void reportHookError(const platform::Component& c, const char* hook, const char* what) {
    platform::log(c.gameObject().path() + ": " + c.typeName() + "." + hook + ": " + what);
}

}  // namespace engine
