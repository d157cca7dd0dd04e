#pragma once
// Where text sits inside its rectangle: the vertical band (upper, middle, lower) and the
// horizontal side (left, center, right). Used by Text and by immediate-mode labels.
namespace platform {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace platform
