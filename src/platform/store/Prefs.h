/*
 * Forwards each call to the key-value store of the running world and keeps no state of its own.
 * The store is looked up again on every call, so nothing here has to be reset when another world
 * takes over.
 */
#pragma once
// The running world's key-value store, as game code reaches it.
#include <string>
#include <string_view>

#include "platform/core/Runtime.h"
#include "platform/store/KeyValueStore.h"

namespace platform {

class Prefs {
  public:
    // Fetched anew each time; a caller that keeps the reference stays tied to the store it was
    // taken from.
    static KeyValueStore& store() { return Runtime::require().store(); }
    // def also comes back when the key holds another type, so hasKey can be true while getInt
    // returns def.
    static int32_t getInt(std::string_view key, int32_t def = 0) { return store().getInt(key, def); }
    static float getFloat(std::string_view key, float def = 0.0f) { return store().getFloat(key, def); }
    static std::string getString(std::string_view key, std::string_view def = {}) {
        return store().getString(key, def);
    }
    // Valid until the next write (see KeyValueStore::viewString).
    static std::string_view viewString(std::string_view key) { return store().viewString(key); }
    static void setInt(std::string_view key, int32_t v) { store().setInt(key, v); }
    static void setFloat(std::string_view key, float v) { store().setFloat(key, v); }
    static void setString(std::string_view key, std::string_view v) { store().setString(key, v); }
    static bool hasKey(std::string_view key) { return store().hasKey(key); }
    static void deleteKey(std::string_view key) { store().deleteKey(key); }
    static void deleteAll() { store().deleteAll(); }
    // Saturating: never wraps past the 32-bit bounds.
    static int32_t addInt(std::string_view key, int64_t delta) { return store().addInt(key, delta); }
};

}  // namespace platform
