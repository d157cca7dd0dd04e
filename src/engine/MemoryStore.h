#pragma once
// A key-value store that lives in memory only: tests and scenarios use it, and the SQLite store
// keeps one as the copy its reads come from.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/store/KeyValueStore.h"

namespace engine {

class MemoryStore final : public platform::KeyValueStore {
  public:
    int32_t getInt(std::string_view key, int32_t defaultValue = 0) const override;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;
    std::string_view viewString(std::string_view key) const override;

    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    bool hasKey(std::string_view key) const override;
    platform::KeyType typeOf(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    std::vector<std::string> keys() const override;

    std::size_t size() const { return values_.size(); }

  private:
    // Variant index order matches KeyType minus one (Int, Float, String).
    using Value = std::variant<int32_t, float, std::string>;

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    const Value* find(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    template <class T>
    void put(std::string_view key, T&& value);
    // False (with a log line) when the key or value is longer than a store keeps.
    static bool fits(const char* what, std::string_view key, const platform::StoredValue& value);

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
};

}  // namespace engine
