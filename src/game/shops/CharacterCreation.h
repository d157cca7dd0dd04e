#pragma once
// CharacterCreation: the outfit screen. Four categories (hair, shirt, jeans, shoes), each a row of
// items whose texture goes on the category's shared material. Item 0 of each row is free; the
// others are unlocked once with "Cash" and stay unlocked through a key of their own (`PrefName`).
// Short of cash, the screen gives way to the store panel.
#include <string>
#include <vector>

#include "game/flow/Menu.h"
#include "game/shops/ShopRules.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace game {

struct Hair {
    platform::Ref<platform::Texture> Hair_MainTexture;
    platform::Ref<platform::GameObject> HairBtn;
    platform::Ref<platform::GameObject> LockHair_Btn;
    int32_t Hair_worth = kPriceUnset;
    std::string PrefName;

    static void reflect(platform::Reflect<Hair>& r);
    bool operator==(const Hair&) const = default;
};

struct Shirt {
    platform::Ref<platform::Texture> Shirt_MainTexture;
    platform::Ref<platform::GameObject> ShirtBtn;
    platform::Ref<platform::GameObject> LockShirt_Btn;
    int32_t Shirt_worth = kPriceUnset;
    std::string PrefName;

    static void reflect(platform::Reflect<Shirt>& r);
    bool operator==(const Shirt&) const = default;
};

struct Jeans {
    platform::Ref<platform::Texture> Jeans_MainTexture;
    platform::Ref<platform::GameObject> JeansBtn;
    platform::Ref<platform::GameObject> LockJeans_Btn;
    int32_t Jeans_worth = kPriceUnset;
    std::string PrefName;

    static void reflect(platform::Reflect<Jeans>& r);
    bool operator==(const Jeans&) const = default;
};

struct Shoe {
    platform::Ref<platform::Texture> Shoe_MainTexture;
    platform::Ref<platform::GameObject> ShoeBtn;
    platform::Ref<platform::GameObject> LockShoe_Btn;
    int32_t Shoe_worth = kPriceUnset;
    std::string PrefName;

    static void reflect(platform::Reflect<Shoe>& r);
    bool operator==(const Shoe&) const = default;
};

class CharacterCreation : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> Model;
    platform::Ref<Menu> StorMenu;
    platform::Ref<Menu> CharacterMenu;
    platform::Ref<platform::Material> Hair_Mat;
    platform::Ref<platform::Material> Shirt_Mat;
    platform::Ref<platform::Material> Jeans_Mat;
    platform::Ref<platform::Material> Shoe_Mat;
    std::vector<Hair> _Hair;
    std::vector<Shirt> _Shirt;
    std::vector<Jeans> _Jeans;
    std::vector<Shoe> _Shoe;

    static void reflect(platform::Reflect<CharacterCreation>& r);

    void start() override;

    void ChangeHair(int32_t _MainTex);
    void ChangeShirt(int32_t _MainTex);
    void ChangeJeans(int32_t _MainTex);
    void ChangeShoe(int32_t _MainTex);
    void UnlockHair(int32_t i);
    void UnlockShirt(int32_t i);
    void UnlockJeans(int32_t i);
    void UnlockShoe(int32_t i);
    void ModelActive();
    void ModelDeactive();

    // One item of any category, as the screen's steps see it.
    struct Item {
        const platform::Ref<platform::Texture>& texture;
        const platform::Ref<platform::GameObject>& selectButton;
        const platform::Ref<platform::GameObject>& unlockButton;
        int32_t worth;
        const std::string& prefName;
    };

  private:
    struct Category;
    static const Category kCategories[4];
    void change(const Category& c, int32_t index);
    void unlock(const Category& c, int32_t index);
};

}  // namespace game
