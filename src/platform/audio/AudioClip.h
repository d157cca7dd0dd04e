#pragma once
// AudioClip: a sound listed in content/assets.yaml under `audioClips`, with its length in seconds:
//
//   audioClips:
//     - {name: mission_complete, length: 2.5}
//
// A negative or non-finite length is refused when the asset list is read.
#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace platform {

class AudioClip : public Asset {
  public:
    float length = 0.0f;  // seconds

    static void reflect(Reflect<AudioClip>& r);
};

}  // namespace platform
