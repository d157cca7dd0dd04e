/*
 * Holds the backend-independent parts of the store: saturating addition, the save rules, the size
 * limits and log escaping. The two refusal checks answer with a reason, and an empty string means
 * accepted. addInt is built on the virtual getInt and setInt, so it works over any backend.
 */
#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <limits>
#include <string>

namespace platform {

int32_t saturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Clamping b first keeps a + b inside int64 for any b.
    const int64_t span = hi - lo;
    // span is 4294967295, the full distance between the bounds, so clamping b never alters the
    // result: 2147483640 + 100 gives 2147483740, which then becomes 2147483647.
    const int64_t sum = int64_t{a} + std::clamp(b, -span, span);
    return static_cast<int32_t>(std::clamp(sum, lo, hi));
}

namespace {
SaveRules& saveRules() {
    static SaveRules rules;
    return rules;
}
}  // namespace

void setSaveRules(SaveRules rules) {
    saveRules() = std::move(rules);
}

std::string checkSaved(std::string_view key, const StoredValue& value) {
    const SaveRules& rules = saveRules();
    return rules ? rules(key, value) : std::string();
}

std::string shownInLog(std::string_view text, size_t limit) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        // Unsigned, because where char is signed, bytes from 0x80 up would be negative and UTF-8
        // text would be escaped as control bytes. A newline comes out as \x0A.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            static const char* const kHex = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += text[i];
        }
    }
    // limit counts input bytes, so escapes can make the result longer than limit.
    if (text.size() > limit) out += "...";
    return out;
}

std::string sizeRefusal(std::string_view key, const StoredValue& value) {
    if (key.size() > kMaxKeyBytes)
        return "the key is " + std::to_string(key.size()) + " bytes, over the " +
               std::to_string(kMaxKeyBytes) + " a key may have";
    if (value.type == KeyType::String && value.stringValue.size() > kMaxStringBytes)
        return "the string is " + std::to_string(value.stringValue.size()) + " bytes, over the " +
               std::to_string(kMaxStringBytes) + " a value may hold";
    return {};
}

KeyValueStore::~KeyValueStore() = default;

int32_t KeyValueStore::addInt(std::string_view key, int64_t delta) {
    setInt(key, saturatingAdd(getInt(key), delta));
    // Read back: a backend whose write failed still holds the old value.
    return getInt(key);
}

}  // namespace platform
