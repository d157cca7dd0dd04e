// The progress keys: one schema of every key, typed access with empty values while absent,
// saturating integer arithmetic, and keys built at run time with plain decimal suffixes.
#include <gtest/gtest.h>

#include <set>

#include "game/flow/ProgressKeys.h"
#include "platform/store/Prefs.h"
#include "support/TestWorld.h"

using namespace game;
using platform::KeyType;
using platform::Prefs;

namespace {

// Checks the key objects against two independent views: the schema, through keySchema and
// describeKey, and the saved values, through Prefs. The first two tests compare names and types
// alone, so they need no world. The later two create a TestWorld before touching any value, then
// write through a key and read back through the same key or straight from Prefs. Together they
// hold the constants, the run-time builders and the schema to the same spelling.
TEST(ProgressKeys, TheSchemaNamesEveryFixedKeyOnceWithTheTypeItsConstantHas) {
    std::set<std::string> names;
    for (const KeyInfo& k : keySchema()) {
        // The insert reports false for a name already in the set, which is how a duplicate entry
        // is caught.
        EXPECT_TRUE(names.insert(k.name).second) << k.name << " twice";
        EXPECT_FALSE(k.meaning.empty()) << k.name;
    }
    struct Case {
        std::string name;
        KeyType type;
    };
    // The pair Cash and cash differs only in case, so both must resolve to entries of their own.
    // Note that isVolume holds a string, whatever its prefix suggests.
    const Case cases[] = {{keys::Cash.name(), KeyType::Int},         {keys::cash.name(), KeyType::Int},
                          {keys::Energy.name(), KeyType::Float},     {keys::Rank.name(), KeyType::String},
                          {keys::LevelName.name(), KeyType::String}, {keys::isVolume.name(), KeyType::String},
                          {keys::RemoveAds.name(), KeyType::Int}};
    for (const Case& c : cases) {
        const KeyInfo* k = describeKey(c.name);
        // A fatal check, because the lines below dereference the entry.
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(k->type, c.type) << c.name;
        EXPECT_FALSE(k->pattern);
    }
    EXPECT_NE(keys::Cash.name(), keys::cash.name());
}

TEST(ProgressKeys, KeysBuiltAtRunTimeUsePlainDecimalSuffixesAndBelongToTheirFamily) {
    // The sum is taken before the suffix is written, giving Level10 and not Level91.
    EXPECT_EQ(keys::Level(9 + 1).name(), "Level10");
    EXPECT_EQ(keys::CompletedChallenges(3).name(), "CompletedChallenges3");
    EXPECT_EQ(keys::TotalChallenges(12).name(), "TotalChallenges12");
    EXPECT_EQ(keys::DroneFill("Hawk", 4).name(), "HawkFillAmount4");
    // Builders and fixed constants must be interchangeable, so a weapon picked by index reaches
    // the same stored value as the named constant.
    EXPECT_EQ(keys::Weapon(1), keys::Weapon1);
    EXPECT_EQ(keys::Mags(3), keys::Mags3);
    EXPECT_EQ(keys::BulletNumber(0), keys::BulletNumber0);

    struct Case {
        const char* stored;
        const char* family;  // nullptr: not a key of the schema
    };
    // Suffixes have one spelling only: a leading zero, a minus sign or no digits at all match
    // nothing. The drone family also needs a name in front and a number from 1 to 4. Weapon3 finds
    // its own fixed entry, not a family.
    const Case cases[] = {{"Level10", "Level<n>"},
                          {"Level01", nullptr},
                          {"Level", nullptr},
                          {"Level-1", nullptr},
                          {"TotalChallenges7", "TotalChallenges<m>"},
                          {"HawkFillAmount2", "<drone object name>FillAmount<1..4>"},
                          {"HawkFillAmount5", nullptr},
                          {"FillAmount1", nullptr},
                          {"Weapon3", "Weapon3"},
                          {"cashh", nullptr}};
    for (const Case& c : cases) {
        const KeyInfo* k = describeKey(c.stored);
        if (!c.family) {
            EXPECT_EQ(k, nullptr) << c.stored;
            continue;
        }
        ASSERT_NE(k, nullptr) << c.stored;
        EXPECT_EQ(k->name, c.family);
    }
}

TEST(ProgressKeys, TypedAccessReadsEmptyValuesAndSaturates) {
    testing_support::TestWorld w;
    EXPECT_EQ(keys::Cash.get(), 0);
    EXPECT_EQ(keys::Energy.get(), 0.0f);
    EXPECT_EQ(keys::Rank.get(), "");
    EXPECT_FALSE(keys::Cash.present());

    keys::Cash.add(200);
    EXPECT_TRUE(keys::Cash.present());
    EXPECT_EQ(keys::cash.get(), 0) << "the two games' money never mixes";
    keys::cash.set(5000);
    EXPECT_EQ(keys::Cash.get(), 200);

    keys::Cash.set(INT32_MAX - 100);
    // The true sum would be 100 above the largest int, so the result stops there instead of
    // wrapping to a negative balance. The return value is the one stored.
    EXPECT_EQ(keys::Cash.add(200), INT32_MAX);
    EXPECT_EQ(keys::Cash.get(), INT32_MAX);
    keys::Cash.set(INT32_MIN + 10);
    EXPECT_EQ(keys::Cash.add(-2000), INT32_MIN);

    keys::Energy.set(0.75f);
    keys::LevelName.set("Bank job");
    // Reading with a literal name proves that the key adds no prefix of its own to what is stored.
    EXPECT_EQ(Prefs::getFloat("Energy"), 0.75f);
    EXPECT_EQ(Prefs::getString("LevelName"), "Bank job");
    keys::Level(10).set(1);
    EXPECT_EQ(Prefs::getInt("Level10"), 1);
}

TEST(ProgressKeys, SettingsToggleBetweenZeroAndOneOnly) {
    testing_support::TestWorld w;
    // Only 0 and 1 swap. A stored 2 or -1 stays as it is, so the toggle is not a plain logical
    // negation.
    for (auto [before, after] : {std::pair{0, 1}, {1, 0}, {2, 2}, {-1, -1}}) {
        keys::vol.set(before);
        toggleSetting(keys::vol);
        EXPECT_EQ(keys::vol.get(), after) << before;
    }
    toggleSetting(keys::Music);
    EXPECT_EQ(keys::Music.get(), 1) << "absent reads as 0";
}

}  // namespace
