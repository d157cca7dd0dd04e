/*
 * Turns the one list of fixed keys into three things: the key constants, the schema rows and the
 * range table, so a key added to that list reaches all of them. Names built at run time come from
 * the small functions in `keys` and are described by pattern rows instead. For a save,
 * checkStoredKey ties the parts together: describeKey finds the row for a stored name, the row
 * gives the type, and rangeOf gives the limits. A name that matches no row passes unchecked.
 */
#include "game/flow/ProgressKeys.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

#include "game/common/Guns.h"

namespace game {

using platform::KeyType;

namespace keys {

#define STREETLINE_DEFINE_KEY(id, name, type, meaning, range) const type##Key id{name};
// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this file.
STREETLINE_FIXED_KEYS(STREETLINE_DEFINE_KEY)
#undef STREETLINE_DEFINE_KEY

namespace {
// A fixed prefix followed by the plain decimal form of `n`, each made once: readers poll these
// every frame, and a name built anew each time would cost an allocation each time.
const IntKey& numbered(std::string_view prefix, int n) {
    // The map keys hold only a view of the prefix, so a prefix must live as long as the process;
    // the callers below pass string literals. Map nodes do not move on insertion, which keeps the
    // returned references valid as more keys are made.
    static std::map<std::pair<std::string_view, int>, IntKey> made;
    auto it = made.find({prefix, n});
    if (it == made.end())
        it = made.emplace(std::pair{prefix, n}, IntKey(std::string(prefix) + std::to_string(n))).first;
    return it->second;
}
}  // namespace

const IntKey& Weapon(int number) {
    return numbered("Weapon", number);
}
const IntKey& Mags(int gun) {
    return numbered("Mags", gun);
}
const IntKey& BulletNumber(int gun) {
    return numbered("BulletNumber", gun);
}
const IntKey& Level(int n) {
    return numbered("Level", n);
}
const IntKey& CompletedChallenges(int m) {
    return numbered("CompletedChallenges", m);
}
const IntKey& TotalChallenges(int m) {
    return numbered("TotalChallenges", m);
}
IntKey Drone(std::string_view name) {
    return IntKey(std::string(name));
}
FloatKey DroneFill(std::string_view name, int spec) {
    return FloatKey(std::string(name) + "FillAmount" + std::to_string(spec));
}
IntKey Outfit(std::string_view prefName) {
    return IntKey(std::string(prefName));
}

}  // namespace keys

const std::vector<KeyInfo>& keySchema() {
    // Built once, on the first call. Weapon, Mags and BulletNumber need no pattern row because
    // their numbered names are in the fixed list. The pattern texts are also lookup keys:
    // describeKey searches for them literally, so a change to one must be made in both places.
    static const std::vector<KeyInfo> schema = [] {
        std::vector<KeyInfo> s;
#define STREETLINE_SCHEMA_ROW(id, name, type, meaning, range) \
    s.push_back({name, KeyType::type, meaning, false});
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
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    // std::to_string writes no leading zero, so "Level0" and "Level10" match but "Level01" does
    // not. A minus sign fails the digit test below.
    if (digits.size() > 1 && digits[0] == '0') return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

const KeyInfo* describeKey(std::string_view storedName) {
    const auto& s = keySchema();
    // Exact names go first, so a fixed key is found before any pattern is tried.
    for (const KeyInfo& k : s)
        if (!k.pattern && k.name == storedName) return &k;
    auto patternNamed = [&](std::string_view p) -> const KeyInfo* {
        for (const KeyInfo& k : s)
            if (k.pattern && k.name == p) return &k;
        return nullptr;
    };
    if (decimalSuffix(storedName, "Level")) return patternNamed("Level<n>");
    if (decimalSuffix(storedName, "CompletedChallenges")) return patternNamed("CompletedChallenges<m>");
    if (decimalSuffix(storedName, "TotalChallenges")) return patternNamed("TotalChallenges<m>");
    constexpr std::string_view fill = "FillAmount";
    // The ending is 11 characters, "FillAmount" and one digit, and something must stand before it:
    // "AFillAmount2" passes with 12, a bare "FillAmount2" does not.
    if (storedName.size() > fill.size() + 1) {
        const std::string_view tail = storedName.substr(storedName.size() - fill.size() - 1);
        if (tail.substr(0, fill.size()) == fill && tail.back() >= '1' && tail.back() <= '4')
            return patternNamed("<drone object name>FillAmount<1..4>");
    }
    // Bare drone and outfit names end here too: they have schema rows, but no prefix or suffix to
    // tell them by.
    return nullptr;
}

namespace {
// The range column of the key list.
constexpr double kMax = 2147483647.0;
// These names are the words used in the list's last column, which the range macro pastes in as
// they stand; a new word there needs a constant here.
constexpr std::optional<KeyRange> Any = std::nullopt;
constexpr std::optional<KeyRange> Flag = KeyRange{0, 1};
constexpr std::optional<KeyRange> Count = KeyRange{0, kMax};
constexpr std::optional<KeyRange> Fraction = KeyRange{0, 1};
constexpr std::optional<KeyRange> GunIndex = KeyRange{0, kGunCount - 1};
constexpr std::optional<KeyRange> Span(double min, double max) {
    return KeyRange{min, max};
}
}  // namespace

// No value means no limit, whether the key is listed as Any or the name is not known at all.
std::optional<KeyRange> rangeOf(std::string_view storedName) {
    struct Row {
        std::string_view name;
        std::optional<KeyRange> range;
    };
    static constexpr Row kRanges[] = {
#define STREETLINE_RANGE_ROW(id, name, type, meaning, range) {name, range},
        STREETLINE_FIXED_KEYS(STREETLINE_RANGE_ROW)
#undef STREETLINE_RANGE_ROW
    };
    for (const Row& r : kRanges)
        if (r.name == storedName) return r.range;
    if (decimalSuffix(storedName, "Level")) return KeyRange{0, 1};
    return std::nullopt;
}

std::string checkStoredKey(std::string_view storedName, const platform::StoredValue& value) {
    const KeyInfo* info = describeKey(storedName);
    if (!info) return {};
    auto typeName = [](KeyType t) {
        return t == KeyType::Int ? "an int" : t == KeyType::Float ? "a float" : "a string";
    };
    // Type comes before range, because the number below is read from the field that belongs to
    // that type.
    if (info->type != value.type)
        return std::string("holds ") + typeName(value.type) + " where the key is " + typeName(info->type);
    const auto range = rangeOf(storedName);
    if (!range || value.type == KeyType::String) return {};
    const double v = value.type == KeyType::Int ? double(value.intValue) : double(value.floatValue);
    // Both bounds are allowed: "Track" takes 1 and 2, while 3 gives "holds 3, outside 1 to 2". A
    // NaN fails both comparisons and is reported as well.
    if (v >= range->min && v <= range->max) return {};
    auto text = [](double d) {
        char buf[32];
        // Ten significant digits print the largest count, 2147483647, in full rather than with an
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

// An absent key reads as 0, so the first toggle stores 1, which means off for "vol" and "Music".
void toggleSetting(const IntKey& key) {
    const int32_t v = key.get();
    if (v == 0)
        key.set(1);
    else if (v == 1)
        key.set(0);
}

}  // namespace game
