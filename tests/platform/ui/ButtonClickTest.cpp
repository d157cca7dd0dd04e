// Pointer input reaching buttons: taps and pointer presses, the topmost element, groups that
// refuse or let input through, rotations, masks, handlers bound in content plus listeners, and
// pointer-over-UI.
#include <gtest/gtest.h>

#include "engine/ui/UiSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiInput.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Turns calls bound in the scene text into log lines, so the tests can compare what ran and in
// which order.
struct UiTestNotes : Behaviour {
    bool ticks = false;  // logs "update" in every per-frame step
    void update() override {
        if (ticks) log("update");
    }
    void Note(std::string what) { log("note " + what); }
    static void reflect(Reflect<UiTestNotes>& r) {
        // These are the names the scene text uses: "op: Note" in kScene is matched to this entry,
        // so the two must change together.
        r.field("ticks", &UiTestNotes::ticks).op("Note", &UiTestNotes::Note);
    }
};

// Back: a full-screen button below everything. Panel (400x400, a group, no graphic) holds Ok
// (200x100 at the centre) with a label on it.
const char* kScene = R"(
objects:
  - name: Notes
    components: [UiTestNotes]
  - name: Canvas
    components: [Canvas]
    children:
      - name: Back
        components:
          - RectTransform: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
          - Image: {}
          - Button: {onClick: [{target: Notes, op: Note, arg: back}]}
      - name: Panel
        components:
          - RectTransform: {sizeDelta: [400, 400]}
          - CanvasGroup: {}
        children:
          - name: Ok
            components:
              - RectTransform: {sizeDelta: [200, 100]}
              - Image: {}
              - Button:
                  onClick:
                    - {target: Notes, op: Note, arg: ok-1}
                    - {target: Notes, op: Note, arg: ok-2}
            children:
              - name: Label
                components: [RectTransform: {sizeDelta: [100, 40]}, Text: {text: OK}]
)";

// The scene above in a fresh world, one frame in.
class ClickScene {
  public:
    ClickScene() {
        // The scene names this component, so its type has to be registered before the text is
        // loaded.
        Registry::instance().component<UiTestNotes>("UiTestNotes");
        w.loadYaml(kScene);
        w.frames(1);
        // Whatever loading and the first frame logged is dropped, so the tests start from an empty
        // log.
        Log::clear();
    }
    // Taps at `p`, runs the frame, and returns the notes logged.
    std::vector<std::string> tap(Vector2 p) {
        // Each tap starts from an empty log, so the notes returned are its own. Notes from a press
        // made before the tap are lost here, which the release test below counts on.
        Log::clear();
        w.input().tap(p);
        w.frames(1);
        return notes();
    }
    // Keeps the lines that start with "note " and the exact line "listener", in order. Others,
    // such as "update", are left out; tests that care about them compare the whole log.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (const auto& l : w.log())
            if (l.rfind("note ", 0) == 0 || l == "listener") out.push_back(l);
        return out;
    }
    // Nothing is checked here: the path must name an object that has a T.
    template <class T>
    T& at(const char* path) {
        return *w->resolvePath(path)->getComponent<T>();
    }
    engine::UiSystem& ui() { return *engine::uiSystem(w.world()); }
    TestWorld w;
};

// Gives each TEST_F a fresh scene. The table tests use ClickScene directly instead, because they
// need a new one for every row.
class Clicks : public ::testing::Test, public ClickScene {};

using Notes = std::vector<std::string>;

}  // namespace

TEST_F(Clicks, BoundCallsRunInOrderThenRunTimeListenersOncePerTap) {
    at<Button>("Canvas/Panel/Ok").onClick.addListener([] { log("listener"); });
    // The label is on top; it passes the click to the button it sits on. The tap's touch and its
    // pointer press are one press: the handlers run once.
    EXPECT_EQ(tap({640, 360}), (Notes{"note ok-1", "note ok-2", "listener"}));
    w.frames(1);  // the touch ends: nothing more
    EXPECT_EQ(notes(), (Notes{"note ok-1", "note ok-2", "listener"}));
    // The panel covers 440 to 840 across and 160 to 560 up, so (100, 100) is outside it and only
    // Back is there.
    EXPECT_EQ(tap({100, 100}), (Notes{"note back"}));
    EXPECT_EQ(tap({-5, 100}), Notes{});  // off the screen
}

TEST_F(Clicks, AReleaseFollowsTheTouchThatPressedTheButtonWhereverItEnds) {
    auto& ok = at<Button>("Canvas/Panel/Ok");
    ok.onRelease.addListener([] { log("note released"); });
    // A tap presses in one frame and releases in the next.
    EXPECT_EQ(tap({640, 360}), (Notes{"note ok-1", "note ok-2"}));
    // The log is not cleared between the frames, so the release shows up after the press that it
    // belongs to.
    w.frames(1);
    EXPECT_EQ(notes(), (Notes{"note ok-1", "note ok-2", "note released"}));
    // A held touch releases only when it ends, even after the button stopped taking clicks.
    Log::clear();
    w.input().pressTouch({640, 360}, 1);
    // Holding for several frames presses once, and gives no release while the finger stays down.
    w.frames(3);
    EXPECT_EQ(notes(), (Notes{"note ok-1", "note ok-2"}));
    ok.interactable = false;
    // The button no longer takes clicks, but the press was made while it did, so its release still
    // has to arrive.
    w.input().liftTouch(1);
    w.frames(1);
    EXPECT_EQ(notes(), (Notes{"note ok-1", "note ok-2", "note released"}));
    // A touch that pressed nothing releases nothing; a tap by another finger leaves a hold alone.
    ok.interactable = true;
    Log::clear();
    w.input().pressTouch({640, 360}, 1);
    w.frames(1);
    // tap clears the log first, so the notes of Ok's press are gone and only Back's is left.
    EXPECT_EQ(tap({100, 100}), (Notes{"note back"}));
    w.frames(2);
    // The tap has ended by now without releasing Ok, which finger 1 still holds.
    EXPECT_EQ(notes(), (Notes{"note back"}));
    w.input().liftTouch(1);
    w.frames(1);
    // Only lifting the finger that pressed Ok releases it.
    EXPECT_EQ(notes(), (Notes{"note back", "note released"}));
}

// The topmost element that takes raycasts is found first, then the click goes up through its
// parents to a button. That is why a disabled Ok gives nothing: its image is still hit, and Back
// is a sibling of Panel and not a parent, so it is not reached.
TEST(ClickCases, WhatLiesOnTopDecides) {
    struct Case {
        const char* what;
        std::function<void(ClickScene&)> change;
        Vector2 point;
        // An empty list means that no handler ran, whether the click was swallowed or hit nothing.
        Notes seen;
    } cases[] = {
        {"a non-interactable group swallows the click",
         [](ClickScene& t) { t.at<CanvasGroup>("Canvas/Panel").interactable = false; },
         {640, 360},
         {}},
        {"a group that does not block lets the click through to what is below",
         [](ClickScene& t) { t.at<CanvasGroup>("Canvas/Panel").blocksRaycasts = false; },
         {640, 360},
         {"note back"}},
        {"a non-interactable button swallows the click",
         [](ClickScene& t) { t.at<Button>("Canvas/Panel/Ok").interactable = false; },
         {640, 360},
         {}},
        {"an inactive button is not there",
         [](ClickScene& t) { find("Canvas/Panel/Ok")->setActive(false); },
         {640, 360},
         {"note back"}},
        {"a disabled button with its image passes to the next button above, none here",
         [](ClickScene& t) { t.at<Button>("Canvas/Panel/Ok").setEnabled(false); },
         {640, 360},
         {}},
        {"an image that is no raycast target and no button let the click through",
         [](ClickScene& t) {
             // All three parts must go: with the button disabled, the image or the label alone
             // would still be hit and keep the click from Back.
             t.at<Button>("Canvas/Panel/Ok").setEnabled(false);
             t.at<Image>("Canvas/Panel/Ok").raycastTarget = false;
             find("Canvas/Panel/Ok/Label")->setActive(false);
         },
         {640, 360},
         {"note back"}},
        {"80 px above the centre is off the flat button", [](ClickScene&) {}, {640, 440}, {"note back"}},
        {"turned by 90 degrees the button is 200 px tall",
         [](ClickScene& t) {
             // Flat, the button spans 310 to 410 up; turned, it spans 260 to 460, so the 440 that
             // missed in the row above now hits.
             RectTransform::of(*find("Canvas/Panel/Ok"))->setLocalEulerAngles({0, 0, 90});
         },
         {640, 440},
         {"note ok-1", "note ok-2"}},
        {"a turned panel carries the button round with it",
         [](ClickScene& t) {
             // The quarter turn carries the offset (100, 0) to (0, 100), which puts the button's
             // centre at (640, 460). Without the turn it would reach only up to 410.
             RectTransform::of(*find("Canvas/Panel"))->setLocalEulerAngles({0, 0, 90});
             RectTransform::of(*find("Canvas/Panel/Ok"))->setAnchoredPosition({100, 0});
         },
         {640, 460},
         {"note ok-1", "note ok-2"}},
        {"a scaled panel scales the button",
         [](ClickScene& t) {
             // Twice the size, the button spans 440 to 840 across and 260 to 460 up, so (830, 450)
             // is just inside its corner.
             RectTransform::of(*find("Canvas/Panel"))->setLocalScale({2, 2, 1});
         },
         {830, 450},
         {"note ok-1", "note ok-2"}},
        {"outside its mask the button is not hit",
         [](ClickScene& t) {
             // Moved by 250 the button spans 790 to 990, but the panel's mask ends at 840. The
             // point 900 is on the button and yet clipped, so Back gets the click.
             find("Canvas/Panel")->addComponent<Mask>();
             RectTransform::of(*find("Canvas/Panel/Ok"))->setAnchoredPosition({250, 0});
         },
         {900, 360},
         {"note back"}},
        {"inside the mask it is",
         [](ClickScene& t) {
             // The same layout, tapped at 800, in the strip from 790 to 840 that the mask leaves.
             find("Canvas/Panel")->addComponent<Mask>();
             RectTransform::of(*find("Canvas/Panel/Ok"))->setAnchoredPosition({250, 0});
         },
         {800, 360},
         {"note ok-1", "note ok-2"}},
        {"a switched-off mask clips nothing",
         [](ClickScene& t) {
             // With the mask off, the point 900 that was clipped above hits the button again.
             find("Canvas/Panel")->addComponent<Mask>().setEnabled(false);
             RectTransform::of(*find("Canvas/Panel/Ok"))->setAnchoredPosition({250, 0});
         },
         {900, 360},
         {"note ok-1", "note ok-2"}},
        {"a switched-off canvas takes no input",
         [](ClickScene& t) { t.at<Canvas>("Canvas").setEnabled(false); },
         {640, 360},
         {}},
        {"a switched-off canvas inside the canvas takes what it holds away",
         [](ClickScene&) { find("Canvas/Panel")->addComponent<Canvas>().setEnabled(false); },
         {640, 360},
         {"note back"}},
    };
    for (const auto& c : cases) {
        // The changes are never undone, so each row needs a scene of its own. The two canvas rows
        // show the reach of a switched-off canvas: the outer one holds Back as well, so nothing
        // answers, while the one on Panel leaves Back to take the click.
        ClickScene t;
        c.change(t);
        EXPECT_EQ(t.tap(c.point), c.seen) << c.what;
    }
}

TEST_F(Clicks, OnlyPressesClick) {
    // None of these phases is the start of a touch, so even over a button they press nothing.
    for (TouchPhase phase :
         {TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Canceled}) {
        Touch t;
        t.position = {640, 360};
        t.phase = phase;
        w.input().addTouch(t);
        w.frames(1);
    }
    EXPECT_EQ(notes(), Notes{});
    // Two fingers down in one frame: each presses where it is.
    Touch a, b;
    // The phase is left at its default, which counts as a finger newly put down.
    a.fingerId = 0, a.position = {640, 360};
    b.fingerId = 1, b.position = {100, 100};
    w.input().addTouch(a);
    w.input().addTouch(b);
    w.frames(1);
    // The touches are handled in the order they were added, so Ok's notes come before Back's.
    EXPECT_EQ(notes(), (Notes{"note ok-1", "note ok-2", "note back"}));
}

TEST_F(Clicks, ThePointerIsOverUiWhereAnElementTakesInput) {
    // The finger has an id of its own, so that asking by finger and asking for the pointer, which
    // takes no id, can be told apart below.
    w.input().tap({640, 360}, 3);
    w.input().setPointer({640, 360});
    w.frames(1);
    EXPECT_TRUE(UiInput::isPointerOverGameObject(3));
    EXPECT_FALSE(UiInput::isPointerOverGameObject(0));  // no such touch this frame
    EXPECT_TRUE(UiInput::isPointerOverGameObject());
    // The raycast names the topmost element, here the label, and not the button that would get the
    // click.
    EXPECT_EQ(ui().raycast({640, 360}), find("Canvas/Panel/Ok/Label"));

    // The full-screen button goes; over the panel's middle only the button and label remain.
    find("Canvas/Back")->setActive(false);
    // Asked again without running a frame: switching objects off and changing groups counts at
    // once.
    EXPECT_TRUE(UiInput::isPointerOverGameObject());
    at<CanvasGroup>("Canvas/Panel").blocksRaycasts = false;
    EXPECT_FALSE(UiInput::isPointerOverGameObject());
    // Put back so that the next line tests interactable on its own.
    at<CanvasGroup>("Canvas/Panel").blocksRaycasts = true;
    at<CanvasGroup>("Canvas/Panel").interactable = false;  // still blocks, though it takes no click
    EXPECT_TRUE(UiInput::isPointerOverGameObject());
    // This point is outside the panel and Back is switched off, so nothing lies under the pointer.
    w.input().setPointer({100, 100});
    w.frames(1);
    EXPECT_FALSE(UiInput::isPointerOverGameObject());
}

namespace {
// A desktop-like backend: the pointer goes down without any touch.
struct PointerOnly final : InputBackend {
    bool down = false;
    Vector2 at;
    // Clears the touches on every poll, so any click seen with this backend must come from the
    // pointer.
    void poll(InputState& s) override {
        s.touches.clear();
        s.pointer = at;
        s.pointerDown = down;
        s.pointerHeld = down;
        // One request to go down makes one press: the next poll no longer reports it.
        down = false;
    }
};
}  // namespace

TEST(ClicksByPointer, APointerPressClicksWithoutTouches) {
    // This test does not use ClickScene, so it has to register the component itself before loading
    // the scene.
    Registry::instance().component<UiTestNotes>("UiTestNotes");
    auto backend = std::make_unique<PointerOnly>();
    // Taken before the pointer is moved into the options. The world owns the backend from then on,
    // so this reference may be used only while the world lives.
    PointerOnly& input = *backend;
    engine::WorldOptions o;
    o.content = engine::Content::empty(testing_support::sourcePath("tests/fixtures"));
    o.input = std::move(backend);
    engine::World world(std::move(o));
    auto err = world.loadSceneDocument(engine::yaml::parse(kScene, "scene.yaml"));
    ASSERT_FALSE(err) << *err;
    Log::clear();
    input.at = {640, 360};
    world.frame(1.0f / 60.0f);  // moving over the button clicks nothing
    input.down = true;
    world.frame(1.0f / 60.0f);
    world.frame(1.0f / 60.0f);  // held, not pressed again
    // The whole log is compared, unfiltered, so a second press or any other line would fail the
    // test.
    EXPECT_EQ(Log::lines(), (std::vector<std::string>{"note ok-1", "note ok-2"}));
}

TEST_F(Clicks, HandlersRunAtTheStartOfTheFrameBeforeItsUpdates) {
    at<UiTestNotes>("Notes").ticks = true;
    // A handler that switches a panel off acts before anything else of that frame runs.
    at<Button>("Canvas/Panel/Ok").onClick.addListener([] { find("Canvas/Panel")->setActive(false); });
    EXPECT_EQ(tap({640, 360}), (Notes{"note ok-1", "note ok-2"}));
    // The frame's update comes after all the handlers, so updates already see the panel switched
    // off.
    EXPECT_EQ(w.log(), (std::vector<std::string>{"note ok-1", "note ok-2", "update"}));
    EXPECT_FALSE(w->resolvePath("Canvas/Panel")->activeInHierarchy());
    // The click still counts for this frame although its own handler made the button inactive.
    EXPECT_TRUE(ui().clickedThisFrame(at<Button>("Canvas/Panel/Ok")));
    EXPECT_EQ(tap({640, 360}), (Notes{"note back"}));
    // The answer lasts one frame: the second tap went to Back, so Ok is no longer reported as
    // clicked.
    EXPECT_FALSE(ui().clickedThisFrame(at<Button>("Canvas/Panel/Ok")));
}

TEST(ClickCases, ARefusedClickSaysWhy) {
    // Each row asks about the button at path, after its change, without any tap. Back is reported
    // as covered by Ok and not by the label, although the label is the topmost element there.
    struct Case {
        const char* path;
        std::function<void(ClickScene&)> change;
        std::string why;  // empty: it takes the click
    } cases[] = {
        {"Canvas/Panel/Ok", [](ClickScene&) {}, ""},
        {"Canvas/Back", [](ClickScene&) {}, "it is covered by Canvas/Panel/Ok at (640, 360)"},
        {"Canvas/Panel/Ok", [](ClickScene&) { find("Canvas/Panel")->setActive(false); },
         "its object is inactive"},
        {"Canvas/Panel/Ok", [](ClickScene& t) { t.at<Button>("Canvas/Panel/Ok").setEnabled(false); },
         "the Button is disabled"},
        {"Canvas/Panel/Ok", [](ClickScene& t) { t.at<Button>("Canvas/Panel/Ok").interactable = false; },
         "the Button is not interactable"},
        {"Canvas/Panel/Ok", [](ClickScene& t) { t.at<CanvasGroup>("Canvas/Panel").interactable = false; },
         "the CanvasGroup on Canvas/Panel is not interactable"},
        {"Canvas/Panel/Ok", [](ClickScene& t) { t.at<CanvasGroup>("Canvas/Panel").blocksRaycasts = false; },
         "the CanvasGroup on Canvas/Panel does not block raycasts (clicks pass through)"},
        {"Canvas/Panel/Ok", [](ClickScene& t) { t.at<Canvas>("Canvas").setEnabled(false); },
         "it is not on an enabled Canvas"},
        {"Canvas/Panel/Ok",
         [](ClickScene&) { find("Canvas/Panel")->addComponent<Canvas>().setEnabled(false); },
         "it is not on an enabled Canvas"},
        {"Canvas/Panel/Ok",
         [](ClickScene& t) {
             // The button's centre goes to 640 + 300 = 940, past the mask's edge at 840. The
             // answer is judged at the centre of the button, the point where it would be clicked.
             find("Canvas/Panel")->addComponent<Mask>();
             RectTransform::of(*find("Canvas/Panel/Ok"))->setAnchoredPosition({300, 0});
         },
         "its centre (940, 360) is outside the Mask on Canvas/Panel"},
        {"Canvas/Panel/Ok",
         [](ClickScene&) {
             // With no area the button cannot be hit even at its own centre. The label has a size
             // of its own and would still pass clicks up to Ok, so it is switched off; what is hit
             // there is then Back, although it lies below.
             RectTransform::of(*find("Canvas/Panel/Ok"))->setSizeDelta({0, 0});
             find("Canvas/Panel/Ok/Label")->setActive(false);
         },
         "it is covered by Canvas/Back at (640, 360)"},
    };
    for (const auto& c : cases) {
        ClickScene t;
        c.change(t);
        // No value means the button takes the click, which value_or turns into the empty text used
        // in the table.
        const auto why = t.ui().clickRefusal(t.at<Button>(c.path));
        EXPECT_EQ(why.value_or(""), c.why) << c.path;
        // The question without the text agrees with the button's own reasons.
        const Button& button = t.at<Button>(c.path);
        // Holds the yes-or-no answer and the reason together: a cause that is added to one of them
        // and not to the other fails here if a row covers it.
        EXPECT_EQ(button.isInteractable(), !button.clickRefusal().has_value()) << c.why;
    }
}
