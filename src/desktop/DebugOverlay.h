#pragma once
// DebugOverlay: the Dear ImGui debug window of the desktop front end (F1; off by default): the
// frame-time graph, the running scene with a load-a-scene list, and the object tree with every
// component's fields as the registry describes them. Built when Dear ImGui is installed.
#include <SDL.h>

#include <deque>

namespace engine {
class World;
}

namespace desktop {

class DebugOverlay {
  public:
    // Whether this build has the overlay.
    static bool available();
    DebugOverlay(SDL_Window* window, void* glContext);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    // Feeds an event; true when the overlay takes it (the pointer or the keyboard is on it).
    bool handle(const SDL_Event& e);
    // Draws the overlay over the current frame.
    void draw(engine::World& world, const std::deque<float>& frameTimes, int drawCalls);
};

}  // namespace desktop
