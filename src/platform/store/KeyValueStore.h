#pragma once
// The persistent key-value store the game keeps its progress in. Keys are case-sensitive strings;
// each key holds exactly one value, a 32-bit signed integer, a 32-bit float or a string.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class KeyType { None, Int, Float, String };

// One value as a save holds it, for the save rules below.
struct StoredValue {
    KeyType type = KeyType::None;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string_view stringValue;
};

// The game's rules for what its keys may hold (type and range). A store that reads a save written
// outside the running game checks every row with them: the reason a value is refused, or an empty
// string. Keys the rules do not know are accepted. Without rules every value is accepted.
using SaveRules = std::function<std::string(std::string_view key, const StoredValue& value)>;
void setSaveRules(SaveRules rules);
// The reason `value` is refused under `key` by the rules set, or an empty string.
std::string checkSaved(std::string_view key, const StoredValue& value);

// The longest key and the longest string value a store keeps, in bytes. A longer one is refused
// on write and dropped on read, each with a log line: no value the game shows every frame can grow
// without bound.
constexpr size_t kMaxKeyBytes = 1024;
constexpr size_t kMaxStringBytes = 65536;
// Why `key` with `value` is too long to keep, or an empty string.
std::string sizeRefusal(std::string_view key, const StoredValue& value);

// A key or other text read from a save, for a log line: control bytes shown as \xNN (so that a
// key cannot write lines of its own into the log), cut after `limit` bytes.
std::string shownInLog(std::string_view text, size_t limit = 80);

// a + b clamped to the int32 range (never wraps).
int32_t saturatingAdd(int32_t a, int64_t b);

class KeyValueStore {
  public:
    virtual ~KeyValueStore();

    // An absent key, or a key holding another type, reads as the default.
    virtual int32_t getInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    // The string the key holds without copying it (empty for an absent key or another type); valid
    // until the next write to the store. For readers that poll a key every frame.
    virtual std::string_view viewString(std::string_view key) const = 0;

    // A write replaces the key's value and its type.
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual KeyType typeOf(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    // Every key, sorted by byte value.
    virtual std::vector<std::string> keys() const = 0;

    // Persists whatever a backend buffers (the SQLite store runs a WAL checkpoint here); the
    // runtime calls it at scene loads, where a loading screen covers the time.
    virtual void checkpoint() {}
    // Bounded upkeep between frames (the SQLite store copies its WAL back here); the runtime calls
    // it at the end of every frame, where no write is running.
    virtual void maintain() {}

    // Adds with saturation at the int32 bounds (never wraps); returns the stored result. A key that
    // holds no int counts as 0 and becomes an int key.
    int32_t addInt(std::string_view key, int64_t delta);
};

}  // namespace platform
