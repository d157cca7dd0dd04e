#include "platform/store/KeyValueStore.h"

#include <algorithm>
#include <limits>

namespace platform {

int32_t saturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Clamping b first keeps a + b inside int64 for any b.
    const int64_t span = hi - lo;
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

KeyValueStore::~KeyValueStore() = default;

int32_t KeyValueStore::addInt(std::string_view key, int64_t delta) {
    setInt(key, saturatingAdd(getInt(key), delta));
    // Read back: a backend whose write failed still holds the old value.
    return getInt(key);
}

}  // namespace platform
