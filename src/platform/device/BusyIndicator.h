#pragma once
// The device's busy indicator (a spinner over the game): a style, then start and stop. Starting
// while the style is DontShow runs it invisibly. It belongs to the running world (style DontShow,
// stopped, in a new world); without a world the calls do nothing.
namespace platform {

enum class BusyIndicatorStyle { DontShow, Large, InversedLarge, Small, InversedSmall };

class BusyIndicator {
  public:
    static BusyIndicatorStyle style();
    static void setStyle(BusyIndicatorStyle style);
    static void start();
    static void stop();
    static bool isRunning();
};

}  // namespace platform
