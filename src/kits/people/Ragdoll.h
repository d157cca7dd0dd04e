#pragma once
// Ragdoll: on the root of a ragdoll template, which is its pelvis; the other parts are its
// children, each a body jointed to the part it hangs from, and BoneLinks ties the skeleton's bones
// to the parts. A copy is spawned where the person stood (at the person's feet, facing as the
// person did). When it wakes it stands as its template lays it out, raised so that the pelvis is
// `hipHeight` metres above the spawn point; poseLike then lays the parts out as the person's
// skeleton stands at that moment.
//
// Fields: `hipHeight` (metres, default 0.95).
#include "platform/core/Behaviour.h"
#include "platform/core/Registry.h"

namespace kits {

class Ragdoll : public platform::Behaviour {
  public:
    float hipHeight = 0.95f;

    static void reflect(platform::Reflect<Ragdoll>& r);
    void awake() override;
};

}  // namespace kits
