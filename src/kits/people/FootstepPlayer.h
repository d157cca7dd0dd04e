#pragma once
// FootstepPlayer<Surface>: the character's footstep player. It receives the foot triggers'
// messages (forwarded by the OnFootController, or sent to its own object) and plays a clip of the
// matching sound surface: "StepOnTerrain" plays `defaultSurface`; "StepOnMesh" with a name plays
// the first of `customSurfaces` that has an entry of its TextureOrMaterialNames contained in the
// name (a substring test), or `defaultSurface` when none has.
//
// The surface record belongs to the game (a name list, clips and a PlayRandomClip() operation):
// the game registers the player for its own surface type.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

template <class Surface>
class FootstepPlayer : public platform::Behaviour {
  public:
    Surface defaultSurface;
    std::vector<Surface> customSurfaces;
    int32_t steps = 0;            // footsteps received
    std::string lastSurfaceName;  // the `name` of the surface picked last

    static void reflect(platform::Reflect<FootstepPlayer>& r) {
        r.field("defaultSurface", &FootstepPlayer::defaultSurface)
            .field("customSurfaces", &FootstepPlayer::customSurfaces)
            .field("steps", &FootstepPlayer::steps)
            .field("lastSurfaceName", &FootstepPlayer::lastSurfaceName)
            .op("StepOnTerrain", &FootstepPlayer::StepOnTerrain)
            .op("StepOnMesh", &FootstepPlayer::StepOnMesh);
    }

    // The surface for a reported ground name.
    Surface& surfaceFor(const std::string& ground) {
        for (Surface& s : customSurfaces)
            for (const std::string& entry : s.TextureOrMaterialNames)
                if (ground.find(entry) != std::string::npos) return s;
        return defaultSurface;
    }

    void StepOnTerrain() { play(defaultSurface); }
    void StepOnMesh(const std::string& ground) { play(surfaceFor(ground)); }

  private:
    void play(Surface& s) {
        ++steps;
        lastSurfaceName = s.name;
        s.PlayRandomClip();
    }
};

}  // namespace kits
