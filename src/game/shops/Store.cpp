#include "game/shops/Store.h"

#include "game/flow/ProgressKeys.h"

namespace game {

using namespace platform;

void Store::reflect(Reflect<Store>& r) {
    r.op("Cash_5000", &Store::Cash_5000)
        .op("Cash_10000", &Store::Cash_10000)
        .op("Cash_20000", &Store::Cash_20000)
        .op("Cash_50000", &Store::Cash_50000);
}

// Sums stop at the largest "Cash" a key holds instead of wrapping round to a debt.
void Store::Cash_5000() {
    keys::Cash.add(500);
}
void Store::Cash_10000() {
    keys::Cash.add(1000);
}
void Store::Cash_20000() {
    keys::Cash.add(2000);
}
void Store::Cash_50000() {
    keys::Cash.add(5000);
}

}  // namespace game
