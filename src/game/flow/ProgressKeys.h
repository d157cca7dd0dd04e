#pragma once
// The progress keys: every key of both games, with its type and meaning, in one schema. Game code
// reads and writes the store only through these typed keys, so a key's name or type cannot be
// mistyped: `keys::Cash.add(200)`, `keys::LevelName.set(name)`, `keys::Level(n).set(1)`.
//
// Every key reads as its empty value (0, 0.0 or "") while absent. Integer additions saturate at the
// 32-bit bounds instead of wrapping.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <type_traits>

#include "platform/store/KeyValueStore.h"
#include "platform/store/Prefs.h"

namespace game {

// One key of the store with the type it always holds.
template <class T>
requires std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, std::string>
class Key {
  public:
    explicit Key(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    T get() const {
        if constexpr (std::is_same_v<T, int32_t>)
            return platform::Prefs::getInt(name_);
        else if constexpr (std::is_same_v<T, float>)
            return platform::Prefs::getFloat(name_);
        else
            return platform::Prefs::getString(name_);
    }
    void set(const T& value) const {
        if constexpr (std::is_same_v<T, int32_t>)
            platform::Prefs::setInt(name_, value);
        else if constexpr (std::is_same_v<T, float>)
            platform::Prefs::setFloat(name_, value);
        else
            platform::Prefs::setString(name_, value);
    }
    bool present() const { return platform::Prefs::hasKey(name_); }
    // String keys only: the value without a copy, valid until the next write to the store (for
    // readers that poll every frame).
    std::string_view view() const requires std::is_same_v<T, std::string> {
        return platform::Prefs::viewString(name_);
    }

    // Integer keys only: read, add (saturating at the 32-bit bounds), write back; returns the
    // stored result.
    int32_t add(int64_t delta) const requires std::is_same_v<T, int32_t> {
        return platform::Prefs::addInt(name_, delta);
    }

    bool operator==(const Key& other) const { return name_ == other.name_; }

  private:
    std::string name_;
};

using IntKey = Key<int32_t>;
using FloatKey = Key<float>;
using StringKey = Key<std::string>;

// The fixed keys: identifier, stored name, type, meaning. The schema table and the constants in
// `keys` are both made from this one list.
#define STREETLINE_FIXED_KEYS(X)                                                                             \
    /* mission-game money and scores */                                                                      \
    X(Cash, "Cash", Int, "mission-game money", Count)                                                        \
    X(LevelScore, "LevelScore", Int, "accumulated mission score", Any)                                       \
    X(KillScore, "KillScore", Int, "accumulated kill score", Any)                                            \
    X(Coins, "Coins", Int, "drone currency 1", Count)                                                        \
    X(Money, "Money", Int, "drone currency 2", Count)                                                        \
    X(Rank, "Rank", String, "player rank text", Any)                                                         \
    X(Energy, "Energy", Float, "energy, 0.0 to 1.0", Fraction)                                               \
    X(EnergysetFirst, "EnergysetFirst", Int, "1 once \"Energy\" has had its first value", Flag)              \
    /* mission selection and progress */                                                                     \
    X(MissionSelected, "MissionSelected", Int, "index of the chosen mission", Count)                         \
    X(LevelsCleared, "LevelsCleared", Int, "highest unlocked mission index", Any)                            \
    X(LevelName, "LevelName", String, "display name of the chosen mission", Any)                             \
    X(LevelObjective, "LevelObjective", String, "objective text of the chosen mission", Any)                 \
    /* weapons: number 1..4 owned, gun index 0..3 magazines and bullets */                                   \
    X(Weapon1, "Weapon1", Int, "1 = pistol owned", Flag)                                                     \
    X(Weapon2, "Weapon2", Int, "1 = AK-47 owned", Flag)                                                      \
    X(Weapon3, "Weapon3", Int, "1 = MP5 owned", Flag)                                                        \
    X(Weapon4, "Weapon4", Int, "1 = RPG owned", Flag)                                                        \
    X(Mags0, "Mags0", Int, "spare pistol magazines", Count)                                                  \
    X(Mags1, "Mags1", Int, "spare AK-47 magazines", Count)                                                   \
    X(Mags2, "Mags2", Int, "spare MP5 magazines", Count)                                                     \
    X(Mags3, "Mags3", Int, "spare RPG magazines", Count)                                                     \
    X(BulletNumber0, "BulletNumber0", Int, "bullets in the loaded pistol magazine", Count)                   \
    X(BulletNumber1, "BulletNumber1", Int, "bullets in the loaded AK-47 magazine", Count)                    \
    X(BulletNumber2, "BulletNumber2", Int, "bullets in the loaded MP5 magazine", Count)                      \
    X(BulletNumber3, "BulletNumber3", Int, "bullets in the loaded RPG magazine", Count)                      \
    X(GunSelect, "GunSelect", Int, "selected gun index", GunIndex)                                           \
    X(Gun, "Gun", Int, "fire-rate class of the active gun", Any)                                             \
    X(WeaponSelected, "WeaponSelected", Int, "weapon chosen in the store", Any)                              \
    /* drone */                                                                                              \
    X(LoadOut, "LoadOut", Int, "chosen drone loadout", Any)                                                  \
    /* settings */                                                                                           \
    X(vol, "vol", Int, "0 = sound on, 1 = sound off", Flag)                                                  \
    X(Music, "Music", Int, "0 = music on, 1 = music off", Flag)                                              \
    X(isVolume, "isVolume", String, "racing menu music state", Any)                                          \
    X(number, "number", Int, "next screenshot number", Any)                                                  \
    /* racing game */                                                                                        \
    X(cash, "cash", Int, "racing-game money", Count)                                                         \
    X(level, "level", Int, "chosen racing level", Any)                                                       \
    X(Track, "Track", Int, "chosen track, 1 or 2", Span(1, 2))                                               \
    X(mode, "mode", Int, "chosen race mode: 1 single race, 2 lap race, 3 free run", Span(1, 3))              \
    X(truck, "truck", Int, "chosen vehicle, 0 to 4", Span(0, 4))                                             \
    X(bought, "bought", Int, "1 = racing vehicle 1 owned", Flag)                                             \
    X(bought3, "bought3", Int, "1 = racing vehicle 2 owned", Flag)                                           \
    X(bought4, "bought4", Int, "1 = racing vehicle 3 owned", Flag)                                           \
    X(bought5, "bought5", Int, "1 = racing vehicle 4 owned", Flag)                                           \
    X(player, "player", Int, "vehicle of the level race", Any)                                               \
    X(selectionopen, "selectionopen", Int, "racing menu hint", Any)                                          \
    X(RaceController, "RaceController", Int,                                                                 \
      "race controller of the race scene: 1 level race, 2 track race", Any)                                  \
    /* advertising flags */                                                                                  \
    X(adss_pause, "adss_pause", Int, "show a pause advert", Any)                                             \
    X(ShowAdmobInterstitial, "ShowAdmobInterstitial", Int, "show a full-screen advert", Any)                 \
    X(Showinterstitial, "Showinterstitial", Int, "show a full-screen advert (never reset by the game)", Any) \
    X(adss_clear, "adss_clear", Int, "show a mission-cleared advert", Any)                                   \
    X(adss_gameover, "adss_gameover", Int, "show a game-over advert", Any)                                   \
    X(Load, "Load", Int, "cleared at every mission start", Any)                                              \
    X(RemoveAds, "RemoveAds", Int, "1 = adverts removed", Flag)

namespace keys {

#define STREETLINE_DECLARE_KEY(id, name, type, meaning, range) extern const type##Key id;
STREETLINE_FIXED_KEYS(STREETLINE_DECLARE_KEY)
#undef STREETLINE_DECLARE_KEY

// Keys built at run time. The numbered ones are made once each and stay valid for the process.
const IntKey& Weapon(int number);                     // "Weapon1" .. "Weapon4", by weapon number 1..4
const IntKey& Mags(int gun);                          // "Mags0" .. "Mags3", by gun index 0..3
const IntKey& BulletNumber(int gun);                  // "BulletNumber0" .. "BulletNumber3"
const IntKey& Level(int n);                           // "Level" + n: 1 = racing level n unlocked
const IntKey& CompletedChallenges(int m);             // challenges done in mission m
const IntKey& TotalChallenges(int m);                 // challenges in mission m
IntKey Drone(std::string_view name);                  // 1 = the drone of that object name owned
FloatKey DroneFill(std::string_view name, int spec);  // name + "FillAmount1".."FillAmount4": 1.0 = bought
IntKey Outfit(std::string_view prefName);             // 1 = the outfit item unlocked

}  // namespace keys

// The schema as data: what `streetline list keys` prints and what tests check the keys against.
struct KeyInfo {
    std::string name;  // the stored name, or the pattern of a family built at run time
    platform::KeyType type = platform::KeyType::Int;
    std::string meaning;
    bool pattern = false;  // built at run time from a prefix and a suffix
};

const std::vector<KeyInfo>& keySchema();
// The schema entry a stored key name belongs to (a fixed key or a family), or nullptr.
const KeyInfo* describeKey(std::string_view storedName);
// The empty value a key of this type reads as while absent: "0", "0.0" or "".
std::string_view emptyValue(platform::KeyType type);

// The values a key can mean, where that is plain: a 0/1 flag, an index into a fixed list, a count
// or a balance that never goes below 0, a fraction. Keys without a range take any value of their type.
struct KeyRange {
    double min = 0;
    double max = 0;
};
std::optional<KeyRange> rangeOf(std::string_view storedName);
// Whether a value found in a save fits its key (its type, then its range): the reason it does not,
// or an empty string. Unknown keys always fit. The save rules the game gives the store.
std::string checkStoredKey(std::string_view storedName, const platform::StoredValue& value);

// Flips a 0/1 setting ("vol", "Music"): 0 becomes 1, 1 becomes 0, any other value stays.
void toggleSetting(const IntKey& key);

}  // namespace game
