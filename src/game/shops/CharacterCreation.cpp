/*
 * Runs the outfit screen through one table, kCategories, so that hair, shirt, jeans and shoes
 * share the same change and unlock steps. Loading validates the rows first; start() then puts item
 * 0's textures on the materials, grants those items and ties each button to its index. A click
 * goes through a public ChangeX or UnlockX operation to change() or unlock() with its category.
 * The state that lasts is the outfit key of each item, where 1 means unlocked, and the "Cash"
 * balance; the visible buttons only mirror those keys.
 */
#include "game/shops/CharacterCreation.h"

#include <set>

#include "game/flow/ProgressKeys.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace game {

using namespace platform;

// The quoted names tie scene data to the members, so they must stay as the scenes spell them even
// if a member is renamed. The three item types below follow the same pattern.
void Hair::reflect(Reflect<Hair>& r) {
    r.field("Hair_MainTexture", &Hair::Hair_MainTexture)
        .field("HairBtn", &Hair::HairBtn)
        .field("LockHair_Btn", &Hair::LockHair_Btn)
        .field("Hair_worth", &Hair::Hair_worth)
        .field("PrefName", &Hair::PrefName);
}
void Shirt::reflect(Reflect<Shirt>& r) {
    r.field("Shirt_MainTexture", &Shirt::Shirt_MainTexture)
        .field("ShirtBtn", &Shirt::ShirtBtn)
        .field("LockShirt_Btn", &Shirt::LockShirt_Btn)
        .field("Shirt_worth", &Shirt::Shirt_worth)
        .field("PrefName", &Shirt::PrefName);
}
void Jeans::reflect(Reflect<Jeans>& r) {
    r.field("Jeans_MainTexture", &Jeans::Jeans_MainTexture)
        .field("JeansBtn", &Jeans::JeansBtn)
        .field("LockJeans_Btn", &Jeans::LockJeans_Btn)
        .field("Jeans_worth", &Jeans::Jeans_worth)
        .field("PrefName", &Jeans::PrefName);
}
void Shoe::reflect(Reflect<Shoe>& r) {
    r.field("Shoe_MainTexture", &Shoe::Shoe_MainTexture)
        .field("ShoeBtn", &Shoe::ShoeBtn)
        .field("LockShoe_Btn", &Shoe::LockShoe_Btn)
        .field("Shoe_worth", &Shoe::Shoe_worth)
        .field("PrefName", &Shoe::PrefName);
}

// A category of the screen: its material, its items and its two operations.
struct CharacterCreation::Category {
    const char* field;  // the items' field, for messages
    // A member pointer rather than a Ref: the table is static and shared by all screens, and each
    // call applies it to its own screen with `this->*`.
    Ref<Material> CharacterCreation::*material;
    size_t (*count)(const CharacterCreation&);
    // Turns the j-th element of the row into the common Item view; j must be below count().
    Item (*item)(const CharacterCreation&, size_t);
    void (CharacterCreation::*changeOp)(int32_t);
    void (CharacterCreation::*unlockOp)(int32_t);
};

namespace {
// The itemOf overloads let one set of steps serve four unrelated structs. Apart from the price,
// which is copied, an Item holds references into the struct passed in, so pass an element of the
// screen's own vector, never a temporary, and do not keep the Item after that vector changes.
CharacterCreation::Item itemOf(const Hair& h) {
    return {h.Hair_MainTexture, h.HairBtn, h.LockHair_Btn, h.Hair_worth, h.PrefName};
}
CharacterCreation::Item itemOf(const Shirt& s) {
    return {s.Shirt_MainTexture, s.ShirtBtn, s.LockShirt_Btn, s.Shirt_worth, s.PrefName};
}
CharacterCreation::Item itemOf(const Jeans& j) {
    return {j.Jeans_MainTexture, j.JeansBtn, j.LockJeans_Btn, j.Jeans_worth, j.PrefName};
}
CharacterCreation::Item itemOf(const Shoe& s) {
    return {s.Shoe_MainTexture, s.ShoeBtn, s.LockShoe_Btn, s.Shoe_worth, s.PrefName};
}

// Shows the select button of an unlocked item, the unlock button of a locked one.
void showUnlocked(const CharacterCreation::Item& item, bool unlocked) {
    // Exactly one of the pair is active afterwards, whatever the scene had set.
    item.selectButton->setActive(unlocked);
    item.unlockButton->setActive(!unlocked);
}
}  // namespace

// Builds one table row from three names. `#items` turns the vector's name into text, so messages
// name the same field as reflect() does ("_Hair"), and `##` joins the type to the operation names:
// Hair gives ChangeHair and UnlockHair. The lambdas capture nothing, which is what lets them
// convert to plain function pointers.
#define STREETLINE_CATEGORY(Type, items, mat)                                                              \
    CharacterCreation::Category {                                                                          \
#items, &CharacterCreation::mat,                                                                   \
            [](const CharacterCreation&                                                                    \
                   c) { return c.items.size(); },                                                          \
                                               [](const CharacterCreation& c,                              \
                                                  size_t                                                   \
                                                      j) { return itemOf(c.items[j]); },                   \
                                                                                      &CharacterCreation:: \
                                                                                          Change##Type,    \
                                                                                      &CharacterCreation:: \
                                                                                          Unlock##Type     \
    }
// The order is fixed: the Change and Unlock operations below pick their category by position, 0
// for hair up to 3 for shoes.
const CharacterCreation::Category CharacterCreation::kCategories[4] = {
    STREETLINE_CATEGORY(Hair, _Hair, Hair_Mat), STREETLINE_CATEGORY(Shirt, _Shirt, Shirt_Mat),
    STREETLINE_CATEGORY(Jeans, _Jeans, Jeans_Mat), STREETLINE_CATEGORY(Shoe, _Shoe, Shoe_Mat)};
#undef STREETLINE_CATEGORY

void CharacterCreation::reflect(Reflect<CharacterCreation>& r) {
    r.field("Model", &CharacterCreation::Model)
        .field("StorMenu", &CharacterCreation::StorMenu)
        .field("CharacterMenu", &CharacterCreation::CharacterMenu)
        .field("Hair_Mat", &CharacterCreation::Hair_Mat)
        .field("Shirt_Mat", &CharacterCreation::Shirt_Mat)
        .field("Jeans_Mat", &CharacterCreation::Jeans_Mat)
        .field("Shoe_Mat", &CharacterCreation::Shoe_Mat)
        .field("_Hair", &CharacterCreation::_Hair)
        .field("_Shirt", &CharacterCreation::_Shirt)
        .field("_Jeans", &CharacterCreation::_Jeans)
        .field("_Shoe", &CharacterCreation::_Shoe)
        .op("ChangeHair", &CharacterCreation::ChangeHair)
        .op("ChangeShirt", &CharacterCreation::ChangeShirt)
        .op("ChangeJeans", &CharacterCreation::ChangeJeans)
        .op("ChangeShoe", &CharacterCreation::ChangeShoe)
        .op("UnlockHair", &CharacterCreation::UnlockHair)
        .op("UnlockShirt", &CharacterCreation::UnlockShirt)
        .op("UnlockJeans", &CharacterCreation::UnlockJeans)
        .op("UnlockShoe", &CharacterCreation::UnlockShoe)
        .op("ModelActive", &CharacterCreation::ModelActive)
        .op("ModelDeactive", &CharacterCreation::ModelDeactive)
        // Every row needs its free item 0; prices must be set and not negative; every unlock key
        // is its own and never one of the game's progress keys, so scene data cannot overwrite
        // progress or unlock two items at once.
        .validate([](const CharacterCreation& cc) -> std::optional<Invalid> {
            // One set for all four rows, because the keys share one store. If _Hair item 1 and
            // _Shoe item 0 both use "a", the error is reported on _Shoe as item 0, the later of
            // the two.
            std::set<std::string, std::less<>> seen;
            for (const Category& c : kCategories) {
                const size_t n = c.count(cc);
                // start() reads item 0 of each row without a check of its own and relies on this
                // refusal.
                if (n == 0) return Invalid{c.field, "needs at least one item (item 0 is the free default)"};
                for (size_t j = 0; j < n; ++j) {
                    const Item item = c.item(cc, j);
                    const std::string at = "item " + std::to_string(j) + ": ";
                    if (auto p = priceProblem(item.worth)) return Invalid{c.field, at + "the price " + *p};
                    if (auto p = sceneKeyProblem(item.prefName))
                        return Invalid{c.field, at + "PrefName " + *p};
                    // insert() gives false in `second` when the name is already in the set.
                    if (!seen.insert(item.prefName).second)
                        return Invalid{c.field,
                                       at + "PrefName \"" + item.prefName + "\" is used by another item"};
                }
            }
            return std::nullopt;
        });
}

// Hides the model until ModelActive() is called, then prepares each category in turn.
void CharacterCreation::start() {
    Model->setActive(false);
    const Ref<CharacterCreation> self(this);
    for (const Category& c : kCategories) {
        // The chosen texture is not stored by change(), so each start begins with item 0 on the
        // material.
        const Item first = c.item(*this, 0);
        (this->*c.material)->setMainTexture(first.texture);
        // Must come before the loop below, which reads the key back: item 0 then shows its select
        // button from the first run on.
        keys::Outfit(first.prefName).set(1);
        for (size_t j = 0; j < c.count(*this); ++j) {
            const Item item = c.item(*this, j);
            // Copied into both handlers by value, since j changes with each pass. `c` can be
            // captured by reference because it names an element of the static table, not a local.
            const auto index = static_cast<int32_t>(j);
            // The handlers hold the screen by reference: a button that outlives it does nothing.
            item.selectButton->requireComponent<Button>().onClick.addListener([self, &c, index] {
                if (self) (self.get()->*c.changeOp)(index);
            });
            item.unlockButton->requireComponent<Button>().onClick.addListener([self, &c, index] {
                if (self) (self.get()->*c.unlockOp)(index);
            });
            // Only the value 1 counts as unlocked; any other value shows the unlock button.
            showUnlocked(item, keys::Outfit(item.prefName).get() == 1);
        }
    }
}

// Puts the item's texture on the category's material. The key is not consulted here: a locked item
// is kept from selection by its inactive select button.
void CharacterCreation::change(const Category& c, int32_t index) {
    // The index may come from content as an operation argument. With 3 items, 0 to 2 pass, while
    // -1 and 3 are logged and leave the material as it was.
    if (index < 0 || static_cast<size_t>(index) >= c.count(*this)) {
        log(std::string("CharacterCreation: no item ") + std::to_string(index) + " in " + c.field);
        return;
    }
    (this->*c.material)->setMainTexture(c.item(*this, static_cast<size_t>(index)).texture);
}

// Sells one item. Every test comes before the first write, so a refused purchase changes neither
// the balance nor the key.
void CharacterCreation::unlock(const Category& c, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= c.count(*this)) {
        log(std::string("CharacterCreation: no item ") + std::to_string(index) + " in " + c.field);
        return;
    }
    const Item item = c.item(*this, static_cast<size_t>(index));
    const IntKey key = keys::Outfit(item.prefName);
    // Checked at the moment of payment: an item already unlocked is never paid for again.
    if (key.get() == 1) {
        // Nothing is charged, but the buttons are brought back in line with the key.
        showUnlocked(item, true);
        return;
    }
    // Comes before the balance test because a negative price would pass that one: 0 < -50 is
    // false, and the payment below would then add 50.
    if (refusedPrice(item.worth, std::string(c.field) + " item " + std::to_string(index))) return;
    // An exact balance is enough: 100 in cash buys an item priced 100 and leaves 0.
    if (keys::Cash.get() < item.worth) {
        StorMenu->setIsOpen(true);
        CharacterMenu->setIsOpen(false);
        return;
    }
    // Widened to 64 bits before the sign is changed, so the negation cannot overflow. A price of
    // 300 adds -300.
    keys::Cash.add(-int64_t{item.worth});
    key.set(1);
    showUnlocked(item, true);
}

// The operations take just an item index, the form in which content can bind them; the category is
// fixed by the table position.
void CharacterCreation::ChangeHair(int32_t _MainTex) {
    change(kCategories[0], _MainTex);
}
void CharacterCreation::ChangeShirt(int32_t _MainTex) {
    change(kCategories[1], _MainTex);
}
void CharacterCreation::ChangeJeans(int32_t _MainTex) {
    change(kCategories[2], _MainTex);
}
void CharacterCreation::ChangeShoe(int32_t _MainTex) {
    change(kCategories[3], _MainTex);
}
void CharacterCreation::UnlockHair(int32_t i) {
    unlock(kCategories[0], i);
}
void CharacterCreation::UnlockShirt(int32_t i) {
    unlock(kCategories[1], i);
}
void CharacterCreation::UnlockJeans(int32_t i) {
    unlock(kCategories[2], i);
}
void CharacterCreation::UnlockShoe(int32_t i) {
    unlock(kCategories[3], i);
}

// The model's visibility is separate from the outfit: textures changed while it is hidden are
// still set on the materials.
void CharacterCreation::ModelActive() {
    Model->setActive(true);
}
void CharacterCreation::ModelDeactive() {
    Model->setActive(false);
}

}  // namespace game
