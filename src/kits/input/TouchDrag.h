#pragma once
// TouchDrag: the touch-drag reader a camera-drag component keeps as a field. It follows one
// finger that went down inside its touch area and reports how far it moved each frame.
//
// read() is called once per frame by the owner (its per-frame step) and returns the drag delta in
// pixels for this frame:
//   - with no finger tracked (fingerId -1): the first touch of this frame whose phase is Began and
//     whose position lies inside the area is taken up (fingerId = its id); the delta is zero;
//   - with a finger tracked: while a touch with that id is Moved or Stationary, the delta is its
//     position minus the position seen at the read before; a Began touch of that id restarts the
//     drag from its position (zero delta); when the frame has no such live touch (the finger is
//     Ended, Canceled or gone) the finger is let go (fingerId -1) and the delta is zero. A live
//     touch wins over an ended one of the same id in the same frame.
// `delta` keeps the value of the last read(). A finger that went down outside the area is never
// tracked, even when it moves into it.
#include <cstdint>

#include "platform/core/Registry.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

namespace kits {

struct TouchDrag {
    platform::Vector2 areaPosition;  // minimum corner of the touch area, pixels
    platform::Vector2 areaSize;      // size of the touch area, pixels
    int32_t fingerId = -1;           // finger being tracked, -1 for none
    platform::Vector2 lastPosition;  // where the tracked finger was at the last read
    platform::Vector2 delta;         // drag of the last read

    static void reflect(platform::Reflect<TouchDrag>& r);

    platform::Rect area() const { return {areaPosition.x, areaPosition.y, areaSize.x, areaSize.y}; }
    // Sets the touch area and lets go of any finger.
    void init(const platform::Rect& touchArea);
    // The whole screen as the area, no finger tracked.
    void initFullScreen();
    bool tracking() const { return fingerId >= 0; }
    platform::Vector2 read();

    bool operator==(const TouchDrag&) const = default;
};

}  // namespace kits
