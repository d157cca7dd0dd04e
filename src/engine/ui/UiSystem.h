#pragma once
// UiSystem: the headless UI runtime. It keeps the widget tree (the enabled canvases and what lies
// below them), lays it out, routes pointer input to buttons, answers hit tests and pointer-over-UI
// questions, and records what a screen would show: the draw list of graphics and the
// immediate-mode labels (what a desktop view draws).
//
// In the frame (see World):
//   begin of frame (after the input snapshot and time, before the start step):
//     the last frame's clicks and labels are cleared, every canvas is laid out, then each touch
//     that began this frame presses at its position, in the snapshot's order; in a frame without
//     touches, a pointer press (primary button went down) presses at the pointer. A touch screen
//     reports its first finger as the pointer too, so the pointer is not used when touches are
//     there. Clicks are press-based: the button under the press is clicked at once, so its
//     handlers run before any start or update of that frame. Last, the keys and axes that stand
//     in for on-screen controls are held back from the frame's input while none of their
//     controls could take a tap (KeyControls, tapRefusal), and the keys that tap controls tap
//     them, after the touches' and the pointer's presses.
//   draw (step 9, before the onGui pass): while a renderer keeps the draw list (keepDrawList),
//     layout again (animations and updates may have moved things) and the draw list is rebuilt.
//     Otherwise nothing is done there: a later read of drawList() lays out and builds it then.
//   onGui: labels go to the recorder until the next frame begins.
//
// A press finds the topmost element under the point: canvases in sortingOrder then creation
// order, elements depth first in hierarchy order, the last hit wins. Elements that take input are
// enabled raycast-target graphics and enabled Buttons on active objects whose rect contains the
// point (rotations and scales respected), inside every enabled Mask above them, not under a
// CanvasGroup that lets input through nor under a switched-off Canvas (a canvas inside a canvas
// that is switched off takes everything below it out of input and drawing). The click goes to the nearest
// enabled Button on that element's object or above it, if that button can take clicks (Button::clickRefusal).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/World.h"
#include "engine/ui/GuiRecorder.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/ui/UiService.h"

namespace platform {
class Button;
class Canvas;
class Graphic;
class RectTransform;
}  // namespace platform

namespace engine {

// One graphic as a screen shows it this frame, in drawing order (later on top).
struct UiDrawItem {
    platform::Ref<platform::Graphic> graphic;  // an Image or a Text
    std::array<platform::Vector2, 4>
        corners;            // screen pixels: bottom-left, top-left, top-right, bottom-right
    platform::Color color;  // the graphic's colour, alpha x combined group alpha
    bool clipped = false;   // a Mask above limits it to `clip`
    platform::Rect clip;    // screen box the masks above leave visible
};

class UiSystem final : public System, public platform::UiService {
  public:
    explicit UiSystem(World& world) : world_(world) {}

    // System
    void beginFrame(World& world) override;
    void draw(World& world) override;
    void componentDestroyed(World& world, platform::Component& component) override;

    // platform::UiService
    void addCanvas(platform::Canvas& canvas) override;
    void removeCanvas(platform::Canvas& canvas) override;
    void layout() override;
    platform::GameObject* raycast(platform::Vector2 screenPoint) override;
    bool isPointerOverGameObject(int pointerId) override;

    // A press at a screen point (what a tap or a pointer press does); returns the button that
    // took the click, or nullptr.
    platform::Button* press(platform::Vector2 screenPoint);
    // The screen point a click on `button` presses: the centre of its rect.
    std::optional<platform::Vector2> clickPoint(const platform::Button& button);
    // Why a press at the button's centre would not click it now (its own state, its groups, no
    // enabled canvas, a mask, something on top), or nullopt when it would.
    std::optional<std::string> clickRefusal(const platform::Button& button);
    // Why a tap on a control would not reach it now, or nullopt when it would: for a button the
    // same as clickRefusal; for another element its object is active, every enclosing CanvasGroup
    // is interactable and blocks raycasts, it lies on an enabled Canvas, its centre inside its
    // Masks, and, when it takes taps itself (an enabled raycast-target graphic), nothing outside
    // it is on top at its centre. A panel with no graphic of its own that takes taps stands for
    // the controls on it: shown and open to input is enough. Keys obey it (see KeyControls).
    std::optional<std::string> tapRefusal(const platform::GameObject& control);
    // Whether `button` took a click since this frame began.
    bool clickedThisFrame(const platform::Button& button) const;
    // The same by handle: true also when a handler of that click destroyed the button.
    bool clickedThisFrame(platform::Handle button) const;

    // Root canvases in drawing order (enabled, on active objects).
    const std::vector<platform::Canvas*>& canvases();
    // What a screen shows: built at the draw step while a renderer keeps it, else on the first
    // read after a draw step (laid out at that moment); read again, it is the same list.
    const std::vector<UiDrawItem>& drawList();
    // A renderer that reads the draw list every frame asks for it to be built at the draw step.
    void keepDrawList(bool keep) { keepDrawList_ = keep; }
    // Forgets what the builds saw: the next read builds the list again, every corner worked out
    // up the hierarchy (as the first build does).
    void forgetDrawnPoses() {
        seen_.clear();
        drawListBuilt_ = false;
    }
    GuiRecorder& gui() { return gui_; }

  private:
    // The screen ray of a hit test in one object's local space (see hitWalk), the group state and
    // the world rotation carried down the hierarchy so no element walks its parents again.
    struct HitRay {
        platform::Vector3 origin;       // the screen point, in the local space of the object's parent
        platform::Vector3 direction;    // +z of the screen, in the same space
        platform::Quaternion rotation;  // the parent's world rotation
        bool blocks = true;             // the parent's groups block raycasts
        platform::Vector2 parentSize;   // the parent's rect size ({0, 0} without a rect)
    };
    void hitWalk(platform::GameObject& object, platform::Vector2 p, const HitRay& ray,
                 platform::GameObject*& best) const;
    // The enabled groups on the way down the draw walk that an element's alpha multiplies: one link
    // for each object that has some, their clamped alphas in groupAlphas_ in component order.
    struct GroupLink {
        const GroupLink* up = nullptr;  // the nearest object above with groups
        size_t begin = 0, end = 0;
        bool stops = false;  // one of them ignores its parent groups: nothing above counts
    };
    // What the draw walk carries down to an object from its parent.
    struct DrawState {
        bool clipped = false;  // a Mask above limits drawing to `clip`
        platform::Rect clip;
        platform::Vector2 parentSize;  // the parent's rect size ({0, 0} without a rect)
        const GroupLink* groups = nullptr;
        bool moved = true;  // some transform above is not what it was at the last build
    };
    void drawWalk(platform::GameObject& object, const DrawState& in);
    void buildDrawList();
    // What the last build saw at each object of the walk, in walk order: its transform and local
    // pose, and the element's rect and world corners. While an object and everything above it
    // hold still, its corners are those of the last build (the same bits); the others are worked
    // out up the hierarchy (as Transform::transformPoint does).
    struct Seen {
        const platform::Transform* transform = nullptr;
        const platform::Transform* parent = nullptr;
        platform::Vector3 position, scale;
        platform::Quaternion rotation;
        bool cornersKnown = false;
        platform::Rect rect;
        std::array<platform::Vector3, 4> corners;
    };
    // The entry of the walk's next place, noting `t` there; sets `moved` when `t`, its parent or
    // its local pose differ from the last build's (or `moved` was set: something above moved).
    Seen& see(const platform::Transform& t, bool& moved);
    std::vector<Seen> seen_;
    size_t seenAt_ = 0;
    bool keepDrawList_ = false;
    bool drawListBuilt_ = false;  // the list is the one of the last draw step
    // CanvasGroup::combinedAlpha, from the links: the same products in the same order.
    float combinedAlpha(const GroupLink* link) const;
    static platform::Button* takerOf(platform::GameObject* hit);
    // The centre of an element's rect on the screen.
    static std::optional<platform::Vector2> centreOf(const platform::GameObject& element);
    // tapRefusal on the current layout; `explain` false: a refusal comes with no text (nothing
    // is made, for the per-frame questions).
    std::optional<std::string> tapRefusalNow(const platform::GameObject& control, bool explain = true);
    // Canvas, masks and what is on top at the centre (`button`: the one that must take the tap).
    std::optional<std::string> placeRefusal(const platform::GameObject& element,
                                            const platform::Button* button, bool explain);
    // The frame's keys and axes that stand in for on-screen controls (KeyControls) are held back
    // while none of their controls could take a tap; then the keys that tap controls tap them.
    void holdBackKeys(World& world);
    void tapKeys(platform::InputState& in);
    // Room the frame's key lists are made in, kept from frame to frame.
    std::vector<platform::KeyCode> heldKeys_, downKeys_, upKeys_, pressed_, released_;
    std::vector<platform::Touch> touches_;
    // The scene's active KeyControls, found once a frame by holdBackKeys.
    std::vector<platform::Component*> keySets_;
    // Calls `f(set, binding)` for every binding of keySets_, in order, until it returns true.
    template <class F>
    bool anyBinding(F f) const;
    // Whether `control` could take a tap now, asked once a frame per control (a click forgets).
    bool couldTap(const platform::GameObject& control);
    std::vector<std::pair<const platform::GameObject*, bool>> verdicts_;
    std::vector<platform::KeyCode> keysThrough_;  // keys held for the game in the last frame
    // Keys whose Release tap waits for its control, with the KeyControls that lists it.
    std::vector<std::pair<platform::KeyCode, platform::Handle>> owedReleases_;
    // The finger id a key's held tap goes by (below every touch's and the pointer's).
    static int keyFinger(platform::KeyCode k) { return -1000 - static_cast<int>(k); }

    World& world_;
    std::vector<platform::Canvas*> registered_;
    std::vector<platform::Canvas*> ordered_;
    std::vector<platform::Handle> clicked_;
    // The button each finger (or the pointer, kPointerId) clicked and still holds.
    std::vector<std::pair<int, platform::Handle>> held_;
    void hold(int finger, platform::Button* pressed);
    void releaseHeld(int finger);
    std::vector<UiDrawItem> drawList_;
    std::vector<float> groupAlphas_;
    GuiRecorder gui_;
};

// Installs the UI runtime in `world`: the system, the UiService and the immediate-mode pass.
void installUi(World& world);
// The world's UI runtime, or nullptr.
UiSystem* uiSystem(World& world);

}  // namespace engine
