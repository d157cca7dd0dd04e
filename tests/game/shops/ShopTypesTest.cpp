// The shop and HUD types as content and scenarios see them: their fields in declaration order.
#include <gtest/gtest.h>

#include "platform/core/Registry.h"

using namespace platform;

namespace {

// Looks the shop and HUD types up by name in the registry and compares their registered field
// names with written lists. The comparison covers order as well as content, so a field that is
// added, dropped, renamed or moved fails the test. Records that live inside another type are
// reached through the type of the field that holds them.
std::vector<std::string> fieldsOf(const RecordInfo& r) {
    std::vector<std::string> names;
    for (const FieldInfo& f : r.fields) names.push_back(f.name);
    return names;
}

TEST(ShopTypes, FieldsAreRegisteredInDeclarationOrder) {
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    // An empty list still checks something: the type must be registered, and without fields.
    const std::vector<Case> cases = {
        {"WeaponShop", {"oneTime"}},
        {"CharacterCreation",
         {"Model", "StorMenu", "CharacterMenu", "Hair_Mat", "Shirt_Mat", "Jeans_Mat", "Shoe_Mat", "_Hair",
          "_Shirt", "_Jeans", "_Shoe"}},
        {"DroneSpecs",
         {"Spec1Btn",    "Spec2Btn",    "Spec3Btn",    "Spec4Btn",    "Sp1TxtMaxed", "Sp2TxtMaxed",
          "Sp3TxtMaxed", "Sp4TxtMaxed", "CoinsMoney1", "CoinsMoney2", "CoinsMoney3", "CoinsMoney4",
          "Spec1Bar",    "Spec2Bar",    "Spec3Bar",    "Spec4Bar",    "Worth1",      "Worth2",
          "Worth3",      "Worth4",      "Coins1",      "Money1",      "Coins2",      "Money2",
          "Coins3",      "Money3",      "Coins4",      "Money4",      "LoadOut",     "StoreMenu",
          "FirstObject"}},
        {"Store", {}},
        {"SetCoinsText", {"myText"}},
        {"SetMoneyText", {"myText"}},
        {"SetRankText", {"RankText"}},
        {"SetValueChallegesCom", {"myText"}},
        {"SetEnergyBar", {"EnergyBar"}},
        {"FPSDisplay", {"deltaTime"}},
        {"takeScreenShot", {"resolution"}},
        {"rotate", {"podium"}},
        {"CursorLockHide", {}},
    };
    for (const Case& c : cases) {
        const TypeInfo* t = Registry::instance().find(c.type);
        // Ends the test at an unknown name, since the next line dereferences the result.
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(fieldsOf(*t), c.fields) << c.type;
    }
    // The plain records inside the store and the outfit screen.
    const TypeInfo* store = Registry::instance().find("TouchWeaponStore");
    ASSERT_NE(store, nullptr);
    const TypeDesc* specs = store->field("Weapon1")->type;
    // The record behind the description is read next, so its kind is settled first.
    ASSERT_EQ(specs->kind, Kind::Record);
    EXPECT_EQ(
        fieldsOf(*specs->record),
        (std::vector<std::string>{"BuyWeaponBtn", "WeaponWorth", "Weapon_WorthText", "Mag0_Worth",
                                  "Mag0_text", "Mag0Btn", "Mag1_Worth", "Mag1_Text", "Mag1Btn", "Mag2_Worth",
                                  "Mag2_Text", "Mag2Btn", "Mag3_Worth", "Mag3_Text", "Mag3Btn"}));
    // _Shoe is a list, so its record lies one step deeper than Weapon1's, behind the element type.
    const TypeDesc* shoes = Registry::instance().find("CharacterCreation")->field("_Shoe")->type->element;
    EXPECT_EQ(fieldsOf(*shoes->record), (std::vector<std::string>{"Shoe_MainTexture", "ShoeBtn",
                                                                  "LockShoe_Btn", "Shoe_worth", "PrefName"}));
}

}  // namespace
