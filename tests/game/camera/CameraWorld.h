#pragma once
// Worlds for the camera tests: a state list asset with the four states the character controller
// asks for (and a fixed-angle one), a few footstep clips and materials.
#include <string>

#include "support/TestWorld.h"

namespace camera_support {

inline std::shared_ptr<engine::Content> cameraContent() {
    auto c = engine::Content::empty(testing_support::sourcePath("tests/fixtures"));
    c->addScene({"Restart", {}, "camera/landing.yaml"});
    c->addScene({"Other", {}, "camera/landing.yaml"});
    c->loadAssets(engine::yaml::parse(R"(
audioClips:
  - {name: grass_1, length: 0.2}
  - {name: grass_2, length: 0.2}
  - {name: grass_3, length: 0.2}
  - {name: grass_4, length: 0.2}
  - {name: stone_1, length: 0.2}
textures:
  - {name: cobbles_tex}
materials:
  - {name: Concrete}
  - {name: OldCobbles, mainTexture: cobbles_tex}
  - {name: Bare}
cameraStateLists:
  - name: states
    tpCameraStates:
      - {Name: Default}
      - {Name: Aim, right: 0.5, defaultDistance: 1, minDistance: 0.8, maxDistance: 2, useZoom: true}
      - {Name: Crouch, height: 1}
      - {Name: CrouchAim, height: 1, defaultDistance: 1}
      - {Name: Fixed, cameraMode: FixedAngle, fixedAngle: [30, 20]}
  # A state without a name is still a state of the list.
  - name: unnamed
    tpCameraStates:
      - {Name: Aim}
      - {defaultDistance: 2.5}
)",
                                      "assets.yaml"));
    return c;
}

class CameraWorld : public testing_support::TestWorld {
  public:
    CameraWorld() : TestWorld(cameraContent()) {}

    // Physics steps of 0.02 s, one per frame.
    void steps(int n) { frames(n, 0.02f); }
};

}  // namespace camera_support
