#include "kits/input/TouchDrag.h"

#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace kits {

using namespace platform;

void TouchDrag::reflect(Reflect<TouchDrag>& r) {
    r.field("areaPosition", &TouchDrag::areaPosition)
        .field("areaSize", &TouchDrag::areaSize)
        .field("fingerId", &TouchDrag::fingerId)
        .field("lastPosition", &TouchDrag::lastPosition)
        .field("delta", &TouchDrag::delta);
}

void TouchDrag::init(const Rect& touchArea) {
    areaPosition = touchArea.position();
    areaSize = touchArea.size();
    fingerId = -1;
    lastPosition = Vector2::zero();
    delta = Vector2::zero();
}

void TouchDrag::initFullScreen() {
    init(Rect{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

Vector2 TouchDrag::read() {
    delta = Vector2::zero();
    const int n = Input::touchCount();
    if (fingerId < 0) {
        const Rect r = area();
        for (int i = 0; i < n; ++i) {
            const Touch& t = Input::getTouch(i);
            if (t.phase == TouchPhase::Began && r.contains(t.position)) {
                fingerId = t.fingerId;
                lastPosition = t.position;
                break;
            }
        }
        return delta;
    }
    // A live touch of the tracked finger wins over an ended one of the same id in the same frame.
    for (int i = 0; i < n; ++i) {
        const Touch& t = Input::getTouch(i);
        if (t.fingerId != fingerId) continue;
        if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
            delta = t.position - lastPosition;
            lastPosition = t.position;
            return delta;
        }
        if (t.phase == TouchPhase::Began) {
            // The same finger down again without an end in between: start over from here.
            lastPosition = t.position;
            return delta;
        }
    }
    fingerId = -1;
    return delta;
}

}  // namespace kits
