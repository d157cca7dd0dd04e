/*
 * Shows and sells the four one-step upgrades of a single drone. awake() reads each spec's fill
 * level from the store, sets up its display and binds its button; a click runs SpecNFunction,
 * which hands its number to buy(). Specs are numbered from 1, and spec() maps a number to the
 * members that belong to it, so the steps are written once. The saved state is keyed by the
 * object's name: whether the drone is owned, and a level per spec where 1 means maxed.
 */
#include "game/shops/DroneSpecs.h"

#include <string>

#include "game/flow/ProgressKeys.h"
#include "game/shops/ShopRules.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace game {

using namespace platform;

void DroneSpecs::reflect(Reflect<DroneSpecs>& r) {
    r.field("Spec1Btn", &DroneSpecs::Spec1Btn)
        .field("Spec2Btn", &DroneSpecs::Spec2Btn)
        .field("Spec3Btn", &DroneSpecs::Spec3Btn)
        .field("Spec4Btn", &DroneSpecs::Spec4Btn)
        .field("Sp1TxtMaxed", &DroneSpecs::Sp1TxtMaxed)
        .field("Sp2TxtMaxed", &DroneSpecs::Sp2TxtMaxed)
        .field("Sp3TxtMaxed", &DroneSpecs::Sp3TxtMaxed)
        .field("Sp4TxtMaxed", &DroneSpecs::Sp4TxtMaxed)
        .field("CoinsMoney1", &DroneSpecs::CoinsMoney1)
        .field("CoinsMoney2", &DroneSpecs::CoinsMoney2)
        .field("CoinsMoney3", &DroneSpecs::CoinsMoney3)
        .field("CoinsMoney4", &DroneSpecs::CoinsMoney4)
        .field("Spec1Bar", &DroneSpecs::Spec1Bar)
        .field("Spec2Bar", &DroneSpecs::Spec2Bar)
        .field("Spec3Bar", &DroneSpecs::Spec3Bar)
        .field("Spec4Bar", &DroneSpecs::Spec4Bar)
        .field("Worth1", &DroneSpecs::Worth1)
        .field("Worth2", &DroneSpecs::Worth2)
        .field("Worth3", &DroneSpecs::Worth3)
        .field("Worth4", &DroneSpecs::Worth4)
        .field("Coins1", &DroneSpecs::Coins1)
        .field("Money1", &DroneSpecs::Money1)
        .field("Coins2", &DroneSpecs::Coins2)
        .field("Money2", &DroneSpecs::Money2)
        .field("Coins3", &DroneSpecs::Coins3)
        .field("Money3", &DroneSpecs::Money3)
        .field("Coins4", &DroneSpecs::Coins4)
        .field("Money4", &DroneSpecs::Money4)
        .field("LoadOut", &DroneSpecs::LoadOut)
        .field("StoreMenu", &DroneSpecs::StoreMenu)
        .field("FirstObject", &DroneSpecs::FirstObject)
        .op("Spec1Function", &DroneSpecs::Spec1Function)
        .op("Spec2Function", &DroneSpecs::Spec2Function)
        .op("Spec3Function", &DroneSpecs::Spec3Function)
        .op("Spec4Function", &DroneSpecs::Spec4Function)
        .op("DoneLoadOut", &DroneSpecs::DoneLoadOut)
        // Each spec has a coin and a money price, set and not negative; the drone's object name is
        // its key, so it must not be one of the game's progress keys.
        .validate([](const DroneSpecs& d) -> std::optional<Invalid> {
            for (int n = 1; n <= kSpecs; ++n) {
                // Built to match the reflected field names, so spec 3's problem is reported on
                // "Worth3".
                const std::string field = "Worth" + std::to_string(n);
                const std::vector<int32_t>& w = d.worth(n);
                // Later code reads entries 0 and 1. Entries beyond these two are not checked and
                // not used.
                if (w.size() < 2) return Invalid{field, "needs two prices: [coins, money]"};
                for (size_t i = 0; i < 2; ++i)
                    if (w[i] < 0)
                        return Invalid{field, std::string(i == 0 ? "the coin" : "the money") +
                                                  " price must not be negative (" + std::to_string(w[i]) +
                                                  ")"};
            }
            if (auto p = sceneKeyProblem(d.gameObject().name()))
                return Invalid{"", "the drone's object name is its key and " + *p};
            return std::nullopt;
        });
}

// n must be 1 to 4, as it indexes the array as n - 1 without a check. The array is local, but it
// points at members, so the returned reference lasts as long as the drone.
const std::vector<int32_t>& DroneSpecs::worth(int n) const {
    const std::vector<int32_t>* all[] = {&Worth1, &Worth2, &Worth3, &Worth4};
    return *all[n - 1];
}

// Gathers references, not copies, so what is done through the result reaches this drone's own
// members. The default case serves spec 4, so callers must keep n within 1 to kSpecs.
DroneSpecs::Spec DroneSpecs::spec(int n) {
    switch (n) {
        case 1:
            return {Spec1Btn, Sp1TxtMaxed, CoinsMoney1, Spec1Bar, Worth1, Coins1, Money1};
        case 2:
            return {Spec2Btn, Sp2TxtMaxed, CoinsMoney2, Spec2Bar, Worth2, Coins2, Money2};
        case 3:
            return {Spec3Btn, Sp3TxtMaxed, CoinsMoney3, Spec3Bar, Worth3, Coins3, Money3};
        default:
            return {Spec4Btn, Sp4TxtMaxed, CoinsMoney4, Spec4Bar, Worth4, Coins4, Money4};
    }
}

// Leaves the bar alone; awake() and a completed purchase fill it themselves.
void DroneSpecs::showMaxed(Spec& s) {
    s.button->setActive(false);
    s.prices->setActive(false);
    s.maxed->setActive(true);
}

void DroneSpecs::awake() {
    log("Start");
    const std::string& name = gameObject().name();
    // Grants the first drone without payment. buy() does nothing for a drone whose key is not 1.
    if (FirstObject) keys::Drone(name).set(1);
    for (int n = 1; n <= kSpecs; ++n) {
        Spec s = spec(n);
        const float level = keys::DroneFill(name, n).get();
        // Exact float comparison works here because 0 and 1 are held exactly and buy() stores 1.0f
        // itself. A level in between, such as 0.5, matches neither branch and leaves the display
        // as the scene set it.
        if (level == 1.0f) {
            showMaxed(s);
            s.bar->setFillAmount(level);
        } else if (level == 0.0f) {
            // at() throws if the list has fewer than two entries, which validation refuses at
            // load.
            s.coins->text = std::to_string(s.worth.at(0));
            s.money->text = std::to_string(s.worth.at(1));
            s.button->setActive(true);
            s.prices->setActive(true);
            s.maxed->setActive(false);
        }
    }
    using Handler = void (DroneSpecs::*)();
    // Listed in spec order, since spec n is bound to entry n - 1.
    static constexpr Handler kHandlers[] = {&DroneSpecs::Spec1Function, &DroneSpecs::Spec2Function,
                                            &DroneSpecs::Spec3Function, &DroneSpecs::Spec4Function};
    const Ref<DroneSpecs> self(this);
    for (int n = 1; n <= kSpecs; ++n) {
        // spec(n) is a temporary, but its `button` is a reference to a member, so this reference
        // stays valid after the temporary is gone.
        const Ref<GameObject>& button = spec(n).button;
        if (!button) continue;
        // The handler holds the drone by reference: a button that outlives it does nothing.
        button->requireComponent<Button>().onClick.addListener([self, h = kHandlers[n - 1]] {
            if (self) (self.get()->*h)();
        });
    }
}

// Sells spec n for coins and money together, or opens the store panel when either is short.
void DroneSpecs::buy(int n) {
    const std::string& name = gameObject().name();
    // A drone that is not owned cannot be upgraded: the click ends here without a message.
    if (keys::Drone(name).get() != 1) return;
    Spec s = spec(n);
    const FloatKey level = keys::DroneFill(name, n);
    // Checked at the moment of payment: a maxed spec is never paid for again.
    if (level.get() == 1.0f) {
        showMaxed(s);
        return;
    }
    const std::string line = "Spec" + std::to_string(n);
    // The size test must stay first: the short circuit keeps the indexing after it from reading
    // past a short list. Both prices are then refused if negative, before any balance is compared.
    if (s.worth.size() < 2 || refusedPrice(s.worth[0], name + " Worth" + std::to_string(n)) ||
        refusedPrice(s.worth[1], name + " Worth" + std::to_string(n)))
        return;
    // Both balances must cover their price before either is touched. With 500 coins and 20 money
    // against [300, 25], money is short, so no coins are taken and the store opens.
    if (keys::Coins.get() >= s.worth.at(0) && keys::Money.get() >= s.worth.at(1)) {
        level.set(1.0f);
        s.bar->setFillAmount(level.get());
        showMaxed(s);
        keys::Coins.add(-int64_t{s.worth.at(0)});
        keys::Money.add(-int64_t{s.worth.at(1)});
        log(line);
    } else {
        StoreMenu->setIsOpen(true);
        log(line);
    }
}

// The four operations take no argument so that they fit the handler table in awake(); each
// supplies its own spec number.
void DroneSpecs::Spec1Function() {
    buy(1);
}
void DroneSpecs::Spec2Function() {
    buy(2);
}
void DroneSpecs::Spec3Function() {
    buy(3);
}
void DroneSpecs::Spec4Function() {
    buy(4);
}

// Saves the number set for this drone in the scene, not its object name, which keys the other
// entries.
void DroneSpecs::DoneLoadOut() {
    keys::LoadOut.set(LoadOut);
}

}  // namespace game
