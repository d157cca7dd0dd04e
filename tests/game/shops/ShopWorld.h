#pragma once
// Worlds for the shop and HUD tests: the game-flow scene list and panels, plus outfit textures and
// the four outfit materials, and a small weapon store scene.
#include <string>

#include "game/FlowWorld.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace shop_support {

inline std::shared_ptr<engine::Content> shopContent() {
    auto c = flow_support::flowContent();
    c->loadAssets(engine::yaml::parse(R"(
textures: [hair_0, hair_1, hair_2, shirt_0, shirt_1, jeans_0, jeans_1, shoe_0, shoe_1]
materials:
  - {name: Hair, mainTexture: hair_0}
  - {name: Shirt, mainTexture: shirt_0}
  - {name: Jeans, mainTexture: jeans_0}
  - {name: Shoe, mainTexture: shoe_0}
)",
                                      "assets.yaml"));
    return c;
}

class ShopWorld : public flow_support::FlowWorld {
  public:
    ShopWorld() : FlowWorld(shopContent()) {}

    template <class A>
    A* asset(const std::string& name) {
        return static_cast<A*>(world().content().findAsset(
            name, [](platform::Object* o) { return dynamic_cast<A*>(o) != nullptr; }));
    }
    std::string mainTexture(const std::string& material) {
        auto* t = asset<platform::Material>(material)->mainTexture.get();
        return t ? t->name() : "";
    }
    bool active(const std::string& path) { return at(path).activeSelf(); }
};

// A panel as the shipped scenes make them: full screen, the fading controller, a group and the Menu.
inline std::string panel(const std::string& name, const std::string& indent, const std::string& extra = "") {
    return indent + "- name: " + name + "\n" + indent + "  components:\n" + indent +
           "    - RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}\n" + indent +
           "    - CanvasGroup: {}\n" + indent + "    - Animator: {controller: panel}\n" + indent +
           "    - Menu\n" + extra;
}

// Prices of the test store, by weapon number 1..4: the weapon, then packs 0..3.
inline constexpr int kPrices[5][5] = {
    {}, {100, 10, 20, 30, 40}, {300, 11, 21, 31, 41}, {250, 12, 22, 32, 42}, {900, 13, 23, 33, 43}};

// The weapon store: a camera looking along +z at the four tagged models (x = -3, -1, 1, 3) and an
// untagged crate (x = 0, y = 2), the store controller on the canvas with each weapon's buy panel
// (Buy<n>, with its button and price label), selected mark (Mark<n>) and magazine panel (Mags<n>,
// with four pack buttons and labels), the message and the loading panel. `extra` is added to
// TouchWeaponStore's fields.
inline std::string storeScene(const std::string& extra = "") {
    std::string s = R"(
scene: WeaponStore
objects:
  - name: Main Camera
    tag: MainCamera
    position: [0, 0, -10]
    components: [Camera: {}]
  - {name: PistolModel, tag: Pistol, position: [-3, 0, 0], components: [BoxCollider: {}]}
  - {name: AkModel, tag: Ak47, position: [-1, 0, 0], components: [BoxCollider: {}]}
  - {name: Mp5Model, tag: Mp5, position: [1, 0, 0], components: [BoxCollider: {}]}
  - {name: RpgModel, tag: Rpg, position: [3, 0, 0], components: [BoxCollider: {}]}
  - {name: Crate, position: [0, 2, 0], components: [BoxCollider: {}]}
  - name: Canvas
    components:
      - Canvas
      - RectTransform: {}
      - TouchWeaponStore:
          LoadingMenu: Canvas/Loading
          messageText: Canvas/Message
)";
    for (int w = 1; w <= 4; ++w) {
        const std::string n = std::to_string(w);
        const auto* p = kPrices[w];
        s += "          Weapon" + n + ": {BuyWeaponBtn: Canvas/Buy" + n +
             "/Button, WeaponWorth: " + std::to_string(p[0]) + ", Weapon_WorthText: Canvas/Buy" + n +
             "/Price";
        const char* label[] = {"Mag0_text", "Mag1_Text", "Mag2_Text", "Mag3_Text"};
        for (int k = 0; k < 4; ++k) {
            const std::string pack = std::to_string(k);
            s += ", Mag" + pack + "_Worth: " + std::to_string(p[k + 1]) + ", " + label[k] + ": Canvas/Mags" +
                 n + "/Label" + pack + ", Mag" + pack + "Btn: Canvas/Mags" + n + "/Pack" + pack;
        }
        s += "}\n";
        s += "          Weapon" + n + "Menu: Canvas/Buy" + n + "\n";
        s += "          Weapon" + n + "Selected: Canvas/Mark" + n + "\n";
        s += "          Weapn" + n + "MagazineMenu: Canvas/Mags" + n + "\n";
    }
    s += extra;
    s += "    children:\n";
    for (int w = 1; w <= 4; ++w) {
        const std::string n = std::to_string(w);
        s += panel("Buy" + n, "      ",
                   "        children:\n"
                   "          - {name: Button, components: [RectTransform: {}, Image: {}, Button: {}]}\n"
                   "          - {name: Price, components: [Text: {}]}\n");
        s += panel("Mark" + n, "      ");
        std::string packs = "        children:\n";
        for (int k = 0; k < 4; ++k) {
            const std::string pack = std::to_string(k);
            packs += "          - {name: Pack" + pack +
                     ", components: [RectTransform: {}, Image: {}, Button: {}]}\n";
            packs += "          - {name: Label" + pack + ", components: [Text: {}]}\n";
        }
        s += panel("Mags" + n, "      ", packs);
    }
    s += "      - {name: Message, active: false}\n";
    s += panel("Loading", "      ");
    return s;
}

}  // namespace shop_support
