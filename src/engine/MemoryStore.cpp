/*
 * Holds each key's value in a variant whose index also tells its type. Getters give the default
 * when the key is missing or holds another type; nothing is converted between types. Setters go
 * through fits first, so a refused value leaves the old one as it was, while an accepted one may
 * change the key's type.
 */
#include "engine/MemoryStore.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

using platform::KeyType;

int32_t MemoryStore::getInt(std::string_view key, int32_t defaultValue) const {
    const Value* v = find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : defaultValue;
}

float MemoryStore::getFloat(std::string_view key, float defaultValue) const {
    const Value* v = find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string MemoryStore::getString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

// The view points into the stored string, so it goes stale once this key is set or deleted or the
// store is cleared. Adding other keys does not move it, as unordered_map elements keep their
// address.
std::string_view MemoryStore::viewString(std::string_view key) const {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? std::string_view(*s) : std::string_view();
}

bool MemoryStore::fits(const char* what, std::string_view key, const platform::StoredValue& value) {
    const std::string refused = platform::sizeRefusal(key, value);
    if (refused.empty()) return true;
    platform::log(std::string("MemoryStore: ") + what + " '" + platform::shownInLog(key) +
                  "' refused: " + refused);
    return false;
}

template <class T>
void MemoryStore::put(std::string_view key, T&& value) {
    // KeyHash is transparent, so the search needs no std::string; one is built only for a new key.
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value(std::forward<T>(value)));
    } else {
        it->second = std::forward<T>(value);
    }
}

void MemoryStore::setInt(std::string_view key, int32_t value) {
    if (fits("setInt", key, {.type = platform::KeyType::Int, .intValue = value, .stringValue = {}}))
        put(key, value);
}
void MemoryStore::setFloat(std::string_view key, float value) {
    if (fits("setFloat", key, {.type = platform::KeyType::Float, .floatValue = value, .stringValue = {}}))
        put(key, value);
}

void MemoryStore::setString(std::string_view key, std::string_view value) {
    if (!fits("setString", key, {.type = platform::KeyType::String, .stringValue = value})) return;
    // Does not use put, because a string_view does not convert to std::string implicitly; each
    // branch names the string alternative itself.
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value(std::in_place_type<std::string>, value));
    } else if (auto* s = std::get_if<std::string>(&it->second)) {
        s->assign(value);  // reuses the existing buffer
    } else {
        // The key held a number until now; emplace switches the variant to a string.
        it->second.emplace<std::string>(value);
    }
}

bool MemoryStore::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

KeyType MemoryStore::typeOf(std::string_view key) const {
    const Value* v = find(key);
    if (!v) return KeyType::None;
    // An int has index 0 and gives 1, a string has index 2 and gives 3, so the variant's order and
    // KeyType have to change together.
    return static_cast<KeyType>(v->index() + 1);
}

void MemoryStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void MemoryStore::deleteAll() {
    values_.clear();
}

std::vector<std::string> MemoryStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_) out.push_back(k);
    // The map's order is unspecified; sorting makes the result the same for the same set of keys.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
