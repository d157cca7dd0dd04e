/*
 * Sells four weapons and their magazine packs from a scene of tappable models. start() gives a new
 * player starting cash and has Initialize() fill the price labels and bind the buttons. From then
 * on update() casts a ray from the first touch; a hit on a tagged model goes to tapWeapon(), which
 * selects an owned weapon or opens its buy menu. Purchases run through buyWeapon() and
 * buyMagazines(), which share the "Cash" balance. LoadLevel() leaves the store by an asynchronous
 * load, whose handle LoadingPercentage3 follows.
 */
#include "game/shops/TouchWeaponStore.h"

#include <string>

#include "game/flow/ProgressKeys.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"

namespace game {

using namespace platform;

namespace {
// The tags of the weapon models, by weapon number 1..4 (index 0 unused).
constexpr const char* kModelTags[] = {"", "Pistol", "Ak47", "Mp5", "Rpg"};
}  // namespace

void Weapon_Specs::reflect(Reflect<Weapon_Specs>& r) {
    r.field("BuyWeaponBtn", &Weapon_Specs::BuyWeaponBtn)
        .field("WeaponWorth", &Weapon_Specs::WeaponWorth)
        .field("Weapon_WorthText", &Weapon_Specs::Weapon_WorthText)
        .field("Mag0_Worth", &Weapon_Specs::Mag0_Worth)
        .field("Mag0_text", &Weapon_Specs::Mag0_text)
        .field("Mag0Btn", &Weapon_Specs::Mag0Btn)
        .field("Mag1_Worth", &Weapon_Specs::Mag1_Worth)
        .field("Mag1_Text", &Weapon_Specs::Mag1_Text)
        .field("Mag1Btn", &Weapon_Specs::Mag1Btn)
        .field("Mag2_Worth", &Weapon_Specs::Mag2_Worth)
        .field("Mag2_Text", &Weapon_Specs::Mag2_Text)
        .field("Mag2Btn", &Weapon_Specs::Mag2Btn)
        .field("Mag3_Worth", &Weapon_Specs::Mag3_Worth)
        .field("Mag3_Text", &Weapon_Specs::Mag3_Text)
        .field("Mag3Btn", &Weapon_Specs::Mag3Btn);
}

// Packs are numbered 0 to 3, and the default case serves pack 3, so any other number would also
// get that price.
int32_t Weapon_Specs::magWorth(int pack) const {
    switch (pack) {
        case 0:
            return Mag0_Worth;
        case 1:
            return Mag1_Worth;
        case 2:
            return Mag2_Worth;
        default:
            return Mag3_Worth;
    }
}

void TouchWeaponStore::reflect(Reflect<TouchWeaponStore>& r) {
    // The load handle is listed but cannot be set from content; a copy of the store starts without one.
    r.field("LoadingMenu", &TouchWeaponStore::LoadingMenu)
        .field("async_Weapn", &TouchWeaponStore::async_Weapn)
        .field("Weapon1", &TouchWeaponStore::Weapon1)
        .field("Weapon2", &TouchWeaponStore::Weapon2)
        .field("Weapon3", &TouchWeaponStore::Weapon3)
        .field("Weapon4", &TouchWeaponStore::Weapon4)
        .field("Weapon1Menu", &TouchWeaponStore::Weapon1Menu)
        .field("Weapon2Menu", &TouchWeaponStore::Weapon2Menu)
        .field("Weapon3Menu", &TouchWeaponStore::Weapon3Menu)
        .field("Weapon4Menu", &TouchWeaponStore::Weapon4Menu)
        .field("Weapon1Selected", &TouchWeaponStore::Weapon1Selected)
        .field("Weapon2Selected", &TouchWeaponStore::Weapon2Selected)
        .field("Weapon3Selected", &TouchWeaponStore::Weapon3Selected)
        .field("Weapon4Selected", &TouchWeaponStore::Weapon4Selected)
        .field("Weapn1MagazineMenu", &TouchWeaponStore::Weapn1MagazineMenu)
        .field("Weapn2MagazineMenu", &TouchWeaponStore::Weapn2MagazineMenu)
        .field("Weapn3MagazineMenu", &TouchWeaponStore::Weapn3MagazineMenu)
        .field("Weapn4MagazineMenu", &TouchWeaponStore::Weapn4MagazineMenu)
        .field("messageText", &TouchWeaponStore::messageText)
        .op("Initialize", &TouchWeaponStore::Initialize)
        .op("OpenMenu", &TouchWeaponStore::OpenMenu)
        .op("CloseMenu", &TouchWeaponStore::CloseMenu)
        .op("NotEnoughCash", &TouchWeaponStore::NotEnoughCash)
        .op("BuyWeapon1", &TouchWeaponStore::BuyWeapon1)
        .op("BuyWeapon2", &TouchWeaponStore::BuyWeapon2)
        .op("BuyWeapon3", &TouchWeaponStore::BuyWeapon3)
        .op("BuyWeapon4", &TouchWeaponStore::BuyWeapon4)
        .op("Wp1Mg0Btn", &TouchWeaponStore::Wp1Mg0Btn)
        .op("Wp1Mg1Btn", &TouchWeaponStore::Wp1Mg1Btn)
        .op("Wp1Mg2Btn", &TouchWeaponStore::Wp1Mg2Btn)
        .op("Wp1Mg3Btn", &TouchWeaponStore::Wp1Mg3Btn)
        .op("Wp2Mg0Btn", &TouchWeaponStore::Wp2Mg0Btn)
        .op("Wp2Mg1Btn", &TouchWeaponStore::Wp2Mg1Btn)
        .op("Wp2Mg2Btn", &TouchWeaponStore::Wp2Mg2Btn)
        .op("Wp2Mg3Btn", &TouchWeaponStore::Wp2Mg3Btn)
        .op("Wp3Mg0Btn", &TouchWeaponStore::Wp3Mg0Btn)
        .op("Wp3Mg1Btn", &TouchWeaponStore::Wp3Mg1Btn)
        .op("Wp3Mg2Btn", &TouchWeaponStore::Wp3Mg2Btn)
        .op("Wp3Mg3Btn", &TouchWeaponStore::Wp3Mg3Btn)
        .op("Wp4Mg0Btn", &TouchWeaponStore::Wp4Mg0Btn)
        .op("Wp4Mg1Btn", &TouchWeaponStore::Wp4Mg1Btn)
        .op("Wp4Mg2Btn", &TouchWeaponStore::Wp4Mg2Btn)
        .op("Wp4Mg3Btn", &TouchWeaponStore::Wp4Mg3Btn)
        .op("LoadLevel", &TouchWeaponStore::LoadLevel)
        // A missing or negative price would sell for nothing or pay the player for buying.
        .validate([](const TouchWeaponStore& s) -> std::optional<Invalid> {
            // Checks each weapon's own price and then its packs. A bad price in pack 3 of weapon 2
            // is reported on the field "Weapon2" with text that starts "Mag3_Worth".
            for (int w = 1; w <= kWeapons; ++w) {
                const Weapon_Specs& spec = s.specs(w);
                const std::string field = "Weapon" + std::to_string(w);
                if (auto p = priceProblem(spec.WeaponWorth)) return Invalid{field, "WeaponWorth " + *p};
                for (int pack = 0; pack < kPacks; ++pack)
                    if (auto p = priceProblem(spec.magWorth(pack)))
                        return Invalid{field, "Mag" + std::to_string(pack) + "_Worth " + *p};
            }
            return std::nullopt;
        });
}

// This lookup and the three after it take a weapon number from 1 to 4 and index with weapon - 1,
// unchecked. The arrays are local but hold pointers to members, so the references returned outlive
// the call.
const Weapon_Specs& TouchWeaponStore::specs(int weapon) const {
    const Weapon_Specs* all[] = {&Weapon1, &Weapon2, &Weapon3, &Weapon4};
    return *all[weapon - 1];
}
Ref<Menu>& TouchWeaponStore::buyMenu(int weapon) {
    Ref<Menu>* all[] = {&Weapon1Menu, &Weapon2Menu, &Weapon3Menu, &Weapon4Menu};
    return *all[weapon - 1];
}
Ref<Menu>& TouchWeaponStore::selectedMark(int weapon) {
    Ref<Menu>* all[] = {&Weapon1Selected, &Weapon2Selected, &Weapon3Selected, &Weapon4Selected};
    return *all[weapon - 1];
}
Ref<Menu>& TouchWeaponStore::magazineMenu(int weapon) {
    Ref<Menu>* all[] = {&Weapn1MagazineMenu, &Weapn2MagazineMenu, &Weapn3MagazineMenu, &Weapn4MagazineMenu};
    return *all[weapon - 1];
}

void TouchWeaponStore::start() {
    // Tests whether the key exists, not whether it is 0: a player who has spent everything does
    // not get the starting cash again.
    if (!keys::Cash.present()) keys::Cash.set(kStartingCash);
    Initialize();
}

// Labels are written from the same specs that the purchases read, so the price shown is the one
// set in the scene. The text is written only here; a price changed later needs its label set
// again.
void TouchWeaponStore::Initialize() {
    using Handler = void (TouchWeaponStore::*)();
    // In weapon order, as weapon w is bound to entry w - 1.
    static constexpr Handler kBuy[] = {&TouchWeaponStore::BuyWeapon1, &TouchWeaponStore::BuyWeapon2,
                                       &TouchWeaponStore::BuyWeapon3, &TouchWeaponStore::BuyWeapon4};

    // The handlers hold the store by reference: a button that outlives it does nothing. A pack's
    // button buys it as its operation ("Wp<weapon>Mg<pack>Btn") does.
    const Ref<TouchWeaponStore> self(this);
    // The outer lambda captures by reference and is used only within this call. The click handler
    // it makes lives on, so it copies `self` and `handler` instead.
    auto bind = [&](const Ref<GameObject>& button, Handler handler, const std::string& op) {
        Button& b = button->requireComponent<Button>();
        bindClick(b, *this, op, [self, handler] {
            if (self) (self.get()->*handler)();
        });
    };
    auto bindPack = [&](const Ref<GameObject>& button, int weapon, int pack) {
        Button& b = button->requireComponent<Button>();
        // Weapon 2, pack 3 gives "Wp2Mg3Btn". The text must equal the name registered in
        // reflect(), because bindClick() compares it with what content has bound. With a mismatch,
        // one click could run both bindings and charge for two packs, as packs have no owned
        // check.
        const std::string op = "Wp" + std::to_string(weapon) + "Mg" + std::to_string(pack) + "Btn";
        bindClick(b, *this, op, [self, weapon, pack] {
            if (self) self.get()->buyMagazines(weapon, pack);
        });
    };
    for (int w = 1; w <= kWeapons; ++w) {
        const Weapon_Specs& spec = specs(w);
        const std::string n = std::to_string(w);
        // The weapon's and pack 0's labels have a blank before "CASH", packs 1 to 3 none.
        spec.Weapon_WorthText->text = std::to_string(spec.WeaponWorth) + " CASH";
        bind(spec.BuyWeaponBtn, kBuy[w - 1], "BuyWeapon" + n);
        spec.Mag0_text->text = std::to_string(spec.Mag0_Worth) + " CASH";
        bindPack(spec.Mag0Btn, w, 0);
        spec.Mag1_Text->text = std::to_string(spec.Mag1_Worth) + "CASH";
        bindPack(spec.Mag1Btn, w, 1);
        spec.Mag2_Text->text = std::to_string(spec.Mag2_Worth) + "CASH";
        bindPack(spec.Mag2Btn, w, 2);
        spec.Mag3_Text->text = std::to_string(spec.Mag3_Worth) + "CASH";
        bindPack(spec.Mag3Btn, w, 3);
    }
}

// Acts on every frame with a finger down, not just the first contact. Holding a finger on a model
// therefore repeats tapWeapon(), which works because it only sets states and repeating it gives
// the same result.
void TouchWeaponStore::update() {
    log("Open Store menu 1");
    if (Input::touchCount() == 0) return;
    log("Open Store menu");
    // Only the first touch counts; further fingers are ignored.
    const Ray ray = Ref<Camera>(Camera::main())->screenPointToRay(Input::getTouch(0).position);
    // Taps on the UI panels do not reach the models.
    if (UiInput::isPointerOverGameObject(-1)) return;
    // Models farther away than kTapDistance are not hit, and a miss ends the frame's work.
    const auto hit = Physics::raycast(ray, kTapDistance);
    if (!hit) return;
    GameObject& model = hit->collider->gameObject();
    // Starts at 1 because entry 0 of the tag table is a placeholder. The first matching tag wins,
    // and an object with none of the tags is only logged.
    for (int w = 1; w <= kWeapons; ++w)
        if (model.compareTag(kModelTags[w])) {
            tapWeapon(w);
            break;
        }
    log(model.name());
}

// Any key value other than 1 means not owned and leads to the buy menu, leaving the current
// selection as it was.
void TouchWeaponStore::tapWeapon(int weapon) {
    if (keys::Weapon(weapon).get() != 1) {
        buyMenu(weapon)->setIsOpen(true);
        return;
    }
    // Stored counting from 0, while the ownership keys count from 1: tapping weapon 3 stores 2.
    keys::WeaponSelected.set(weapon - 1);
    // Sets all the marks, not just the new one, so that the mark of the weapon selected before is
    // closed.
    for (int w = 1; w <= kWeapons; ++w) selectedMark(w)->setIsOpen(w == weapon);
}

void TouchWeaponStore::OpenMenu(Ref<Menu> myMenu) {
    myMenu->setIsOpen(true);
}

void TouchWeaponStore::CloseMenu(Ref<Menu> myMenu) {
    myMenu->setIsOpen(false);
}

// A coroutine: the wait suspends it while the game goes on, so a purchase that falls short starts
// it with startRoutine() and returns at once.
Routine TouchWeaponStore::NotEnoughCash() {
    messageText->setActive(true);
    co_await waitSeconds(kMessageSeconds);
    messageText->setActive(false);
}

// Sells a weapon once. The ownership, price and balance tests all come before the first write, so
// an early return leaves cash and key untouched.
void TouchWeaponStore::buyWeapon(int weapon) {
    // Checked at the moment of payment: a second handler on the button, a repeated tap or a buy
    // button left reachable never pays for a weapon already owned.
    if (keys::Weapon(weapon).get() == 1) return;
    const int32_t price = specs(weapon).WeaponWorth;
    // Has to precede the balance test, which a negative price would pass, since no balance from 0
    // up is below it.
    if (refusedPrice(price, "Weapon" + std::to_string(weapon) + ".WeaponWorth")) return;
    if (keys::Cash.get() < price) {
        startRoutine(NotEnoughCash());
        return;
    }
    // Widened before negation so that the sign change is done in 64 bits.
    keys::Cash.add(-int64_t{price});
    keys::Weapon(weapon).set(1);
    // The buy menu gives way to the magazine menu, so that the player can go on to buy ammunition
    // for the new weapon.
    buyMenu(weapon)->setIsOpen(false);
    magazineMenu(weapon)->setIsOpen(true);
}

// One operation per weapon, without arguments, to fit the handler table in Initialize() and to be
// bound by name in content.
void TouchWeaponStore::BuyWeapon1() {
    log("buy weapon 1");
    buyWeapon(1);
}
void TouchWeaponStore::BuyWeapon2() {
    log("buy weapon 2");
    buyWeapon(2);
}
void TouchWeaponStore::BuyWeapon3() {
    buyWeapon(3);
}
void TouchWeaponStore::BuyWeapon4() {
    buyWeapon(4);
}

// Sells one pack. Unlike a weapon, a pack can be bought again and again, so each call that passes
// the tests is charged.
void TouchWeaponStore::buyMagazines(int weapon, int pack) {
    const int32_t price = specs(weapon).magWorth(pack);
    if (refusedPrice(price, "Weapon" + std::to_string(weapon) + ".Mag" + std::to_string(pack) + "_Worth"))
        return;
    // Cash equal to the price is enough. When it falls short, the magazine menu stays open behind
    // the message.
    if (keys::Cash.get() < price) {
        startRoutine(NotEnoughCash());
        return;
    }
    keys::Cash.add(-int64_t{price});
    // Added to the magazines already held, not set in their place. The keys count weapons from 0,
    // so weapon 1 uses Mags(0) and weapon 4 uses Mags(3).
    keys::Mags(weapon - 1).add(magazinesInPack(pack));
    // Closes after each sale, so one opening of the menu sells one pack.
    magazineMenu(weapon)->setIsOpen(false);
}

// In these sixteen operations the first number is the weapon, from 1, and the second the pack,
// from 0. Initialize() builds the same names as text, so a renamed operation must be changed there
// as well.
void TouchWeaponStore::Wp1Mg0Btn() {
    buyMagazines(1, 0);
}
void TouchWeaponStore::Wp1Mg1Btn() {
    buyMagazines(1, 1);
}
void TouchWeaponStore::Wp1Mg2Btn() {
    buyMagazines(1, 2);
}
void TouchWeaponStore::Wp1Mg3Btn() {
    buyMagazines(1, 3);
}
void TouchWeaponStore::Wp2Mg0Btn() {
    buyMagazines(2, 0);
}
void TouchWeaponStore::Wp2Mg1Btn() {
    buyMagazines(2, 1);
}
void TouchWeaponStore::Wp2Mg2Btn() {
    buyMagazines(2, 2);
}
void TouchWeaponStore::Wp2Mg3Btn() {
    buyMagazines(2, 3);
}
void TouchWeaponStore::Wp3Mg0Btn() {
    buyMagazines(3, 0);
}
void TouchWeaponStore::Wp3Mg1Btn() {
    buyMagazines(3, 1);
}
void TouchWeaponStore::Wp3Mg2Btn() {
    buyMagazines(3, 2);
}
void TouchWeaponStore::Wp3Mg3Btn() {
    buyMagazines(3, 3);
}
void TouchWeaponStore::Wp4Mg0Btn() {
    buyMagazines(4, 0);
}
void TouchWeaponStore::Wp4Mg1Btn() {
    buyMagazines(4, 1);
}
void TouchWeaponStore::Wp4Mg2Btn() {
    buyMagazines(4, 2);
}
void TouchWeaponStore::Wp4Mg3Btn() {
    buyMagazines(4, 3);
}

void TouchWeaponStore::LoadLevel() {
    LoadingMenu->setIsOpen(true);
    // Written before the load starts, so the value is already in place when the next scene comes
    // up.
    keys::MissionSelected.set(kMissionAfterStore);
    // The handle is kept in a member because the load outlasts this call and LoadingPercentage3
    // reads it from there.
    async_Weapn = SceneManager::loadSceneAsync("Menu");
}

// Adds the link to the store and takes over the fields that LoadingDisplay registers.
void LoadingPercentage3::reflect(Reflect<LoadingPercentage3>& r) {
    r.field("Wstore", &LoadingPercentage3::Wstore).inherit<LoadingDisplay>();
}

// Reads the store's handle anew on each call, so a load begun later by LoadLevel() is picked up.
// The pointer is borrowed: the store keeps the handle.
const AsyncOperation* LoadingPercentage3::followed() const {
    return Wstore->async_Weapn.get();
}

}  // namespace game
