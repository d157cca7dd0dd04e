// Keys that stand in for on-screen controls reach the game only while one of their controls could
// take a tap; the others always do.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/ui/UiSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "support/FrameInput.h"

using namespace platform;
using testing_support::InputWorld;

namespace {

// One control for each way a tap can miss, and one key bound to each (J to a closed and an open
// control, K to nothing); the stick's axes go with a closed and an open control.
const char* kScene = R"(
scene: Keys
objects:
  - name: Canvas
    components:
      - Canvas: {}
      - RectTransform: {}
      - KeyControls:
          bindings:
            - {control: Canvas/Open, keys: [A], axes: [Vertical]}
            - {control: Canvas/Off, keys: [B, J], axes: [Horizontal]}
            - {control: Canvas/Refusing, keys: [C]}
            - {control: Canvas/Dim, keys: [D]}
            - {control: Canvas/PassThrough, keys: [E]}
            - {control: Canvas/Covered, keys: [F]}
            - {control: Canvas/Panel, keys: [G]}
            - {control: Canvas/HiddenPanel, keys: [H]}
            - {control: Canvas/Pedal, keys: [I]}
            - {control: Canvas/Open, keys: [J]}
            - {control: Canvas/Masked/Inside, keys: [L]}
            - {control: Canvas/Under/Pedal, keys: [M]}
    children:
      - {name: Open, components: [RectTransform: {anchoredPosition: [-500, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - {name: Off, active: false, components: [RectTransform: {anchoredPosition: [-400, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - {name: Refusing, components: [RectTransform: {anchoredPosition: [-300, 0], sizeDelta: [80, 80]}, Image: {}, Button: {interactable: false}]}
      - {name: Dim, components: [RectTransform: {anchoredPosition: [-200, 0], sizeDelta: [80, 80]}, CanvasGroup: {interactable: false}, Image: {}, Button: {}]}
      - {name: PassThrough, components: [RectTransform: {anchoredPosition: [-100, 0], sizeDelta: [80, 80]}, CanvasGroup: {blocksRaycasts: false}, Image: {}, Button: {}]}
      - {name: Covered, components: [RectTransform: {anchoredPosition: [0, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - {name: Cover, components: [RectTransform: {anchoredPosition: [0, 0], sizeDelta: [200, 200]}, Image: {}]}
      - {name: Panel, components: [RectTransform: {anchoredPosition: [0, 250], sizeDelta: [300, 100]}, CanvasGroup: {}]}
      - {name: HiddenPanel, components: [RectTransform: {anchoredPosition: [0, -250], sizeDelta: [300, 100]}, CanvasGroup: {alpha: 0, interactable: false, blocksRaycasts: false}]}
      - {name: Pedal, components: [RectTransform: {anchoredPosition: [300, 0], sizeDelta: [80, 80]}, Image: {}]}
      - name: Masked
        components: [RectTransform: {anchoredPosition: [450, 0], sizeDelta: [40, 40]}, Image: {}, Mask: {}]
        children:
          - {name: Inside, components: [RectTransform: {anchoredPosition: [100, 0], sizeDelta: [40, 40]}, Image: {}, Button: {}]}
      - name: Under
        components: [RectTransform: {anchoredPosition: [0, 150], sizeDelta: [80, 80]}, CanvasGroup: {}]
        children:
          - {name: Pedal, components: [RectTransform: {sizeDelta: [80, 80]}, Image: {}]}
      - {name: OverUnder, components: [RectTransform: {anchoredPosition: [0, 150], sizeDelta: [80, 80]}, Image: {}]}
)";

struct KeysWorld : InputWorld {
    KeysWorld() {
        auto err = world->loadSceneDocument(engine::yaml::parse(kScene, "keys.yaml"));
        if (err) throw std::runtime_error(*err);
    }
    void frame(std::vector<KeyCode> held, std::vector<KeyCode> down = {}, float h = 0, float v = 0) {
        InputState s;
        s.keysHeld = std::move(held);
        s.keysDown = std::move(down);
        s.axes[static_cast<int>(InputAxis::Horizontal)] = h;
        s.axes[static_cast<int>(InputAxis::Vertical)] = v;
        input->queue.push_back(std::move(s));
        frames(1);
    }
};

TEST(KeyControls, AKeyGetsThroughOnlyWhileOneOfItsControlsCouldTakeATap) {
    KeysWorld w;
    struct Case {
        KeyCode key;
        const char* control;  // nullptr: the key stands for no control
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {KeyCode::A, "Canvas/Open", std::nullopt},
        {KeyCode::B, "Canvas/Off", "its object is inactive"},
        {KeyCode::C, "Canvas/Refusing", "the Button is not interactable"},
        {KeyCode::D, "Canvas/Dim", "the CanvasGroup on Canvas/Dim is not interactable"},
        {KeyCode::E, "Canvas/PassThrough", "the CanvasGroup on Canvas/PassThrough does not block raycasts"},
        {KeyCode::F, "Canvas/Covered", "it is covered by Canvas/Cover"},
        {KeyCode::G, "Canvas/Panel", std::nullopt},
        {KeyCode::H, "Canvas/HiddenPanel", "the CanvasGroup on Canvas/HiddenPanel is not interactable"},
        {KeyCode::I, "Canvas/Pedal", std::nullopt},
        {KeyCode::J, nullptr, std::nullopt},  // one of its two controls is open
        {KeyCode::L, "Canvas/Masked/Inside", "is outside the Mask on Canvas/Masked"},
        {KeyCode::M, "Canvas/Under/Pedal", "it is covered by Canvas/OverUnder"},
        {KeyCode::K, nullptr, std::nullopt},      // bound to nothing
        {KeyCode::Escape, nullptr, std::nullopt}  // the back key
    };
    std::vector<KeyCode> all;
    for (const Case& c : cases) all.push_back(c.key);
    w.frame(all, all, 0.5f, -1.0f);
    engine::UiSystem& ui = *engine::uiSystem(*w.world);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(keyName(c.key)));
        if (c.control) {
            const auto why = ui.tapRefusal(*w.world->resolvePath(c.control));
            ASSERT_EQ(why.has_value(), c.refusal.has_value()) << why.value_or("");
            if (why) EXPECT_NE(why->find(*c.refusal), std::string::npos) << *why;
        }
        EXPECT_EQ(Input::getKey(c.key), !c.refusal);
        EXPECT_EQ(Input::getKeyDown(c.key), !c.refusal);
    }
    // The stick: Horizontal stands for the switched-off control only, Vertical for the open one.
    EXPECT_EQ(Input::getAxis(InputAxis::Horizontal), 0.0f);
    EXPECT_EQ(Input::getAxis(InputAxis::Vertical), -1.0f);
}

TEST(KeyControls, AHeldKeyGoesUpWithItsControlAndComesBackHeldNotPressed) {
    KeysWorld w;
    GameObject& open = *w.world->resolvePath("Canvas/Open");
    w.frame({KeyCode::A}, {KeyCode::A});
    EXPECT_TRUE(Input::getKeyDown(KeyCode::A) && Input::getKey(KeyCode::A));
    open.setActive(false);
    w.frame({KeyCode::A});
    EXPECT_FALSE(Input::getKey(KeyCode::A));
    EXPECT_TRUE(Input::getKeyUp(KeyCode::A));
    w.frame({KeyCode::A});
    EXPECT_FALSE(Input::getKey(KeyCode::A) || Input::getKeyUp(KeyCode::A));
    open.setActive(true);
    w.frame({KeyCode::A});
    EXPECT_TRUE(Input::getKey(KeyCode::A));
    EXPECT_FALSE(Input::getKeyDown(KeyCode::A));
}

// Keys that tap controls: the first of a key's controls that could take a tap is clicked (and held
// while the key is), a button behind a closed dialog is reached through the control that opens
// it, a Release tap that cannot be made waits for its control, and a cycle steps round the keys
// that would tap something.
const char* kTapScene = R"(
scene: Taps
objects:
  - name: Canvas
    components:
      - Canvas: {}
      - RectTransform: {}
      - KeyControls:
          bindings:
            - {control: Canvas/First, keys: [Fire], tap: Press}
            - {control: Canvas/Second, keys: [Fire], tap: Press}
            - {control: Canvas/Third, keys: [Fire], tap: Press}
            - {control: Canvas/Opener, keys: [Gun1], tap: Press, button: Canvas/Dialog/Pick1}
            - {control: Canvas/Opener, keys: [Gun2], tap: Press, button: Canvas/Dialog/Pick2}
            - {control: Canvas/Opener, keys: [Gun3], tap: Press, button: Canvas/Dialog/Pick3}
            - {control: Canvas/Lower, keys: [Aim], tap: Release}
            - {control: Canvas/Opener, keys: [Aim]}
          cycles:
            - {next: [NextGun], previous: [PreviousGun], keys: [Gun1, Gun2, Gun3], current: [Canvas/Current1, Canvas/Current2, Canvas/Current3]}
    children:
      - {name: First, active: false, components: [RectTransform: {anchoredPosition: [-400, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - {name: Second, components: [RectTransform: {anchoredPosition: [-300, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - {name: Third, components: [RectTransform: {anchoredPosition: [-200, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - {name: Opener, components: [RectTransform: {anchoredPosition: [-100, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - name: Dialog
        components: [RectTransform: {anchoredPosition: [100, 200], sizeDelta: [300, 100]}, CanvasGroup: {alpha: 0, interactable: false, blocksRaycasts: false}]
        children:
          - {name: Pick1, components: [RectTransform: {anchoredPosition: [-100, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
          - {name: Pick2, active: false, components: [RectTransform: {sizeDelta: [80, 80]}, Image: {}, Button: {}]}
          - {name: Pick3, components: [RectTransform: {anchoredPosition: [100, 0], sizeDelta: [80, 80]}, Image: {}, Button: {}]}
      - {name: Lower, components: [RectTransform: {anchoredPosition: [0, -200], sizeDelta: [80, 80]}, CanvasGroup: {interactable: false}, Image: {}, Button: {}]}
      - {name: Current1, components: [RectTransform: {}]}
      - {name: Current2, active: false, components: [RectTransform: {}]}
      - {name: Current3, active: false, components: [RectTransform: {}]}
)";

struct TapsWorld : InputWorld {
    std::map<std::string, int> clicks, releases;
    TapsWorld() {
        auto err = world->loadSceneDocument(engine::yaml::parse(kTapScene, "taps.yaml"));
        if (err) throw std::runtime_error(*err);
        for (const char* name : {"First", "Second", "Third", "Opener", "Dialog/Pick1", "Dialog/Pick2",
                                 "Dialog/Pick3", "Lower"}) {
            auto* b = world->resolvePath(std::string("Canvas/") + name)->getComponent<Button>();
            b->onClick.addListener([this, name] { ++clicks[name]; });
            b->onRelease.addListener([this, name] { ++releases[name]; });
        }
    }
    void frame(std::vector<KeyCode> held, std::vector<KeyCode> down = {}, std::vector<KeyCode> up = {}) {
        InputState s;
        s.keysHeld = std::move(held);
        s.keysDown = std::move(down);
        s.keysUp = std::move(up);
        input->queue.push_back(std::move(s));
        frames(1);
    }
    // The clicks since the last look, then forgotten.
    std::map<std::string, int> took() { return std::exchange(clicks, {}); }
};

TEST(KeyControls, KeysTapTheFirstControlThatCouldTakeATap) {
    TapsWorld w;
    using Clicks = std::map<std::string, int>;
    w.frame({KeyCode::Fire}, {KeyCode::Fire});
    EXPECT_EQ(w.took(), (Clicks{{"Second", 1}}));
    w.frame({KeyCode::Fire});
    EXPECT_EQ(w.took(), Clicks{});
    EXPECT_TRUE(w.releases.empty());
    w.frame({}, {}, {KeyCode::Fire});
    EXPECT_EQ(w.releases, (Clicks{{"Second", 1}}));

    // Through the opener: an active pick is clicked although its dialog is closed; an inactive one
    // is not, and nor is the opener itself.
    w.frame({}, {KeyCode::Gun1, KeyCode::Gun2});
    EXPECT_EQ(w.took(), (Clicks{{"Dialog/Pick1", 1}}));

    // A Release tap waits while its control cannot take it, and is made once it can.
    w.frame({KeyCode::Aim}, {KeyCode::Aim});
    w.frame({}, {}, {KeyCode::Aim});
    EXPECT_EQ(w.took(), Clicks{});
    w.world->resolvePath("Canvas/Lower")->getComponent<CanvasGroup>()->interactable = true;
    w.frame({});
    EXPECT_EQ(w.took(), (Clicks{{"Lower", 1}}));
    w.frame({});
    EXPECT_EQ(w.took(), Clicks{});

    // The cycle from the first key: Gun2 would tap nothing, so the next is Gun3; back from the
    // first goes round to the last.
    w.frame({}, {KeyCode::NextGun});
    EXPECT_EQ(w.took(), (Clicks{{"Dialog/Pick3", 1}}));
    w.frame({}, {KeyCode::PreviousGun});
    EXPECT_EQ(w.took(), (Clicks{{"Dialog/Pick3", 1}}));
    w.world->resolvePath("Canvas/Current1")->setActive(false);
    w.world->resolvePath("Canvas/Current3")->setActive(true);
    w.frame({}, {KeyCode::NextGun});
    EXPECT_EQ(w.took(), (Clicks{{"Dialog/Pick1", 1}}));
}

}  // namespace
