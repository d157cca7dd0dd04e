#pragma once
// The guns of the mission game, one row a gun in gun-index order. The progress keys, the guns'
// code, the gun selection and the weapon store read their gun facts from here.
#include <array>
#include <cstdint>
#include <string_view>

namespace game {

struct Gun {
    int32_t index;          // gun index: "GunSelect", "Mags<index>", "BulletNumber<index>"
    int32_t number;         // weapon number: "Weapon<number>", the store's weapon
    std::string_view name;  // as the keys' meanings name it
    int32_t refill;         // bullets of a magazine taken at a start step
    int aimLayer;           // the animator layer weighted while aiming it
};

inline constexpr std::array<Gun, 4> kGuns = {{
    {0, 1, "pistol", 6, 3},
    {1, 2, "AK-47", 30, 4},
    {2, 3, "MP5", 30, 4},
    {3, 4, "RPG", 30, 4},
}};

inline constexpr int32_t kGunCount = static_cast<int32_t>(kGuns.size());

// Whether `index` is the index of a gun.
constexpr bool isGun(int32_t index) {
    return index >= 0 && index < kGunCount;
}

static_assert(
    [] {
        for (int32_t i = 0; i < kGunCount; ++i)
            if (kGuns[static_cast<size_t>(i)].index != i || kGuns[static_cast<size_t>(i)].number != i + 1)
                return false;
        return true;
    }(),
    "the rows are in gun-index order, weapon numbers from 1");

}  // namespace game
