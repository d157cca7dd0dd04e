/*
 * Defines the stored progress keys and the rules for checking saved values against them. One macro
 * list yields both the key constants and the fixed rows of the schema, while keys with a number or
 * a name in them are built on demand and described by patterns. checkStoredKey ties it together:
 * describeKey finds the expected type, rangeOf the allowed range, and the answer is an empty
 * string or a description of the mismatch.
 */
#include "game/flow/ProgressKeys.h"

#include <cctype>
#include <cstdio>

namespace game {

using platform::KeyType;

namespace keys {

// The type column is pasted onto Key, so a row of type Int becomes an IntKey constant that holds
// the stored name.
#define STREETLINE_DEFINE_KEY(id, name, type, meaning) const type##Key id{name};
STREETLINE_FIXED_KEYS(STREETLINE_DEFINE_KEY)
#undef STREETLINE_DEFINE_KEY

namespace {
// A fixed prefix followed by the plain decimal form of `n`.
IntKey numbered(const char* prefix, int n) {
    // Mags with 3 gives "Mags3". These spellings are what saved values are found under, so
    // changing a prefix would orphan existing saves.
    return IntKey(prefix + std::to_string(n));
}
}  // namespace

IntKey Weapon(int number) {
    return numbered("Weapon", number);
}
IntKey Mags(int gun) {
    return numbered("Mags", gun);
}
IntKey BulletNumber(int gun) {
    return numbered("BulletNumber", gun);
}
IntKey Level(int n) {
    return numbered("Level", n);
}
IntKey CompletedChallenges(int m) {
    return numbered("CompletedChallenges", m);
}
IntKey TotalChallenges(int m) {
    return numbered("TotalChallenges", m);
}
IntKey Drone(std::string_view name) {
    return IntKey(std::string(name));
}
FloatKey DroneFill(std::string_view name, int spec) {
    // A drone named "A" with spec 3 gives "AFillAmount3", the shape describeKey recognises from
    // its end.
    return FloatKey(std::string(name) + "FillAmount" + std::to_string(spec));
}
IntKey Outfit(std::string_view prefName) {
    return IntKey(std::string(prefName));
}

}  // namespace keys

const std::vector<KeyInfo>& keySchema() {
    // Built once, on the first call, and not changed afterwards, so the KeyInfo pointers that
    // describeKey returns stay valid.
    static const std::vector<KeyInfo> schema = [] {
        std::vector<KeyInfo> s;
// The last field tells a literal name (false) from a pattern (true). describeKey compares only the
// literal ones directly with a stored name.
#define STREETLINE_SCHEMA_ROW(id, name, type, meaning) s.push_back({name, KeyType::type, meaning, false});
        STREETLINE_FIXED_KEYS(STREETLINE_SCHEMA_ROW)
#undef STREETLINE_SCHEMA_ROW
        s.push_back({"Level<n>", KeyType::Int, "1 = racing level n unlocked (n = \"level\" + 1)", true});
        s.push_back({"CompletedChallenges<m>", KeyType::Int, "challenges done in mission m", true});
        s.push_back({"TotalChallenges<m>", KeyType::Int, "challenges in mission m", true});
        s.push_back({"<drone object name>", KeyType::Int, "1 = drone owned", true});
        s.push_back({"<drone object name>FillAmount<1..4>", KeyType::Float, "1.0 = drone spec bought", true});
        s.push_back({"<outfit PrefName>", KeyType::Int, "1 = outfit item unlocked", true});
        return s;
    }();
    return schema;
}

namespace {
// `name` is `prefix` followed by a plain decimal number (no sign, no leading zero).
bool decimalSuffix(std::string_view name, std::string_view prefix) {
    // The <= demands at least one character after the prefix, so "Level" alone is refused.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    // "Level0" passes but "Level01" does not, since numbered() never writes a leading zero.
    if (digits.size() > 1 && digits[0] == '0') return false;
    // Also keeps "LevelsCleared" apart from the numbered levels, as it shares their prefix.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

const KeyInfo* describeKey(std::string_view storedName) {
    const auto& s = keySchema();
    for (const KeyInfo& k : s)
        if (!k.pattern && k.name == storedName) return &k;
    // The text must match the schema's spelling exactly; otherwise the result is nullptr and the
    // key counts as unknown.
    auto patternNamed = [&](std::string_view p) -> const KeyInfo* {
        for (const KeyInfo& k : s)
            if (k.pattern && k.name == p) return &k;
        return nullptr;
    };
    if (decimalSuffix(storedName, "Level")) return patternNamed("Level<n>");
    if (decimalSuffix(storedName, "CompletedChallenges")) return patternNamed("CompletedChallenges<m>");
    if (decimalSuffix(storedName, "TotalChallenges")) return patternNamed("TotalChallenges<m>");
    constexpr std::string_view fill = "FillAmount";
    // Requires at least one character of drone name before the suffix: "AFillAmount3" has 12
    // characters and passes, "FillAmount3" has 11 and does not.
    if (storedName.size() > fill.size() + 1) {
        const std::string_view tail = storedName.substr(storedName.size() - fill.size() - 1);
        if (tail.substr(0, fill.size()) == fill && tail.back() >= '1' && tail.back() <= '4')
            return patternNamed("<drone object name>FillAmount<1..4>");
    }
    // Drone and outfit names are free text with no shape to recognise, so they end here too.
    return nullptr;
}

std::optional<KeyRange> rangeOf(std::string_view storedName) {
    // The largest 32-bit signed integer, which a double holds exactly. For an int key such a row
    // therefore excludes only negative values.
    constexpr double kMax = 2147483647.0;
    struct Row {
        std::string_view name;
        KeyRange range;
    };
    // Names are matched exactly, including case, so "Cash" and "cash" need separate rows.
    static constexpr Row kRanges[] = {
        {"Cash", {0, kMax}},
        {"cash", {0, kMax}},
        {"Coins", {0, kMax}},
        {"Money", {0, kMax}},
        {"Energy", {0, 1}},
        {"EnergysetFirst", {0, 1}},
        {"MissionSelected", {0, kMax}},
        {"Weapon1", {0, 1}},
        {"Weapon2", {0, 1}},
        {"Weapon3", {0, 1}},
        {"Weapon4", {0, 1}},
        {"Mags0", {0, kMax}},
        {"Mags1", {0, kMax}},
        {"Mags2", {0, kMax}},
        {"Mags3", {0, kMax}},
        {"BulletNumber0", {0, kMax}},
        {"BulletNumber1", {0, kMax}},
        {"BulletNumber2", {0, kMax}},
        {"BulletNumber3", {0, kMax}},
        {"GunSelect", {0, 3}},
        {"vol", {0, 1}},
        {"Music", {0, 1}},
        {"Track", {1, 2}},
        {"mode", {1, 3}},
        {"truck", {0, 4}},
        {"bought", {0, 1}},
        {"bought3", {0, 1}},
        {"bought4", {0, 1}},
        {"bought5", {0, 1}},
        {"RemoveAds", {0, 1}},
    };
    for (const Row& r : kRanges)
        if (r.name == storedName) return r.range;
    if (decimalSuffix(storedName, "Level")) return KeyRange{0, 1};
    return std::nullopt;
}

std::string checkStoredKey(std::string_view storedName, const platform::StoredValue& value) {
    const KeyInfo* info = describeKey(storedName);
    // An unknown key is not reported, because it may be a drone or outfit name.
    if (!info) return {};
    auto typeName = [](KeyType t) {
        return t == KeyType::Int ? "an int" : t == KeyType::Float ? "a float" : "a string";
    };
    // Type comes before range, so a value of the wrong type gets only this message.
    if (info->type != value.type)
        return std::string("holds ") + typeName(value.type) + " where the key is " + typeName(info->type);
    const auto range = rangeOf(storedName);
    if (!range || value.type == KeyType::String) return {};
    const double v = value.type == KeyType::Int ? double(value.intValue) : double(value.floatValue);
    // Both ends are allowed. A "GunSelect" of 5 gives "holds 5, outside 0 to 3".
    if (v >= range->min && v <= range->max) return {};
    auto text = [](double d) {
        char buf[32];
        // Ten significant digits are just enough to print 2147483647 in full instead of with an
        // exponent.
        std::snprintf(buf, sizeof buf, "%.10g", d);
        return std::string(buf);
    };
    return "holds " + text(v) + ", outside " + text(range->min) + " to " + text(range->max);
}

std::string_view emptyValue(KeyType type) {
    switch (type) {
        case KeyType::Int:
            return "0";
        case KeyType::Float:
            return "0.0";
        default:
            return "";
    }
}

void toggleSetting(const IntKey& key) {
    // Read once, so the second test does not see the value just written. Anything but 0 or 1 is
    // left unchanged, and MenuManger::update ignores such values too.
    const int32_t v = key.get();
    if (v == 0)
        key.set(1);
    else if (v == 1)
        key.set(0);
}

}  // namespace game
