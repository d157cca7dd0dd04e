#pragma once
// The audio service behind AudioSource and AudioListener. The runtime keeps one per world: its
// clock, the listener's volume and pause, and whatever it does with a sound that starts (the
// headless backend logs it; a desktop one will mix it).
#include "platform/core/Service.h"

namespace platform {

class AudioClip;
class AudioSource;

class AudioService : public Service {
  public:
    // Seconds of unscaled time during which the listener was not paused (playback time).
    virtual double clock() const = 0;
    virtual float listenerVolume() const = 0;
    virtual void setListenerVolume(float volume) = 0;  // already clamped to 0..1
    virtual bool listenerPaused() const = 0;
    virtual void setListenerPaused(bool paused) = 0;
    // `source` starts `clip`: its main clip (oneShot false) or a one-shot at `volumeScale`.
    virtual void started(const AudioSource& source, const AudioClip& clip, bool oneShot,
                         float volumeScale) = 0;
    // `source` stopped its main clip (stop(), switched off, deactivated or destroyed).
    virtual void stopped(const AudioSource& source) = 0;
};

}  // namespace platform
