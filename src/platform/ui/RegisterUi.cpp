/*
 * Ties the UI's enum values and component classes to text names in the registry passed in, enums
 * first and then components.
 */
#include "platform/ui/RegisterUi.h"

#include "platform/core/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

void registerUi(Registry& registry) {
    // The rows are written by hand and nothing here checks them against the enum, so a value added
    // to TextAlign needs its own row. Each string repeats its enumerator's spelling.
    registry.enumeration<TextAlign>("TextAlign", {{"UpperLeft", TextAlign::UpperLeft},
                                                  {"UpperCenter", TextAlign::UpperCenter},
                                                  {"UpperRight", TextAlign::UpperRight},
                                                  {"MiddleLeft", TextAlign::MiddleLeft},
                                                  {"MiddleCenter", TextAlign::MiddleCenter},
                                                  {"MiddleRight", TextAlign::MiddleRight},
                                                  {"LowerLeft", TextAlign::LowerLeft},
                                                  {"LowerCenter", TextAlign::LowerCenter},
                                                  {"LowerRight", TextAlign::LowerRight}});
    // The name carries no CanvasScaler prefix although the enum is nested in that class, so
    // another enum called ScaleMode would ask for the same string. The same goes for
    // ScreenMatchMode below.
    registry.enumeration<CanvasScaler::ScaleMode>(
        "ScaleMode", {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                      {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
    registry.enumeration<CanvasScaler::ScreenMatchMode>(
        "ScreenMatchMode", {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                            {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                            {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
    // Graphic, the base class of Text, gets no entry of its own here. Text has a TextAlign field,
    // whose value names are registered by this point.
    registry.component<RectTransform>("RectTransform");
    registry.component<Canvas>("Canvas");
    registry.component<CanvasScaler>("CanvasScaler");
    registry.component<CanvasGroup>("CanvasGroup");
    registry.component<Image>("Image");
    registry.component<Text>("Text");
    registry.component<Mask>("Mask");
    registry.component<Button>("Button");
}

}  // namespace platform
