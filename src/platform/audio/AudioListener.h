#pragma once
// AudioListener: the ear of the scene (usually on the main camera) and the process-wide sound
// settings of the running world:
//
// - volume() / setVolume(v): the master volume, 0..1 (values outside are clamped, NaN reads 0).
//   At 0 nothing that starts can be heard.
// - paused() / setPause(p): while paused nothing that starts is heard and playback time stands
//   still, so clips that were playing resume where they were.
//
// Both belong to the running world: they outlive scene changes and start at volume 1, not paused,
// in every new world. Without a world the getters read those defaults and the setters do nothing.
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace platform {

class AudioListener : public Behaviour {
  public:
    static void reflect(Reflect<AudioListener>& r);

    static float volume();
    static void setVolume(float volume);
    static bool paused();
    static void setPause(bool paused);

    // The same settings for designer-bound events (operations "setVolume" and "setPause").
    void volumeOp(float v) { setVolume(v); }
    void pauseOp(bool p) { setPause(p); }
};

}  // namespace platform
