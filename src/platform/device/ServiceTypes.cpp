/*
 * Gives the registry the enums, asset types and components of the audio, render and device code,
 * each under a text name that matches its C++ name. One function does it in a single pass: enums
 * first, then assets, then components. It keeps no state of its own, so everything ends up in the
 * registry the caller passes in. The enum tables are written out by hand, so a new enumerator has
 * no name here until a row is added for it.
 */
#include "platform/device/ServiceTypes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/BusyIndicator.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Model.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

namespace platform {

void registerServiceTypes(Registry& registry) {
    registry.enumeration<RenderShape>("RenderShape", {{"None", RenderShape::None},
                                                      {"Box", RenderShape::Box},
                                                      {"Sphere", RenderShape::Sphere},
                                                      {"Capsule", RenderShape::Capsule},
                                                      {"Plane", RenderShape::Plane},
                                                      {"Cylinder", RenderShape::Cylinder},
                                                      {"Road", RenderShape::Road}});
    registry.enumeration<ScreenOrientation>("ScreenOrientation",
                                            {{"AutoRotation", ScreenOrientation::AutoRotation},
                                             {"Portrait", ScreenOrientation::Portrait},
                                             {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
                                             {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
                                             {"LandscapeRight", ScreenOrientation::LandscapeRight}});
    // Each row pairs a name with its enumerator explicitly, so reordering BusyIndicatorStyle in
    // its header cannot shift the names.
    registry.enumeration<BusyIndicatorStyle>("BusyIndicatorStyle",
                                             {{"DontShow", BusyIndicatorStyle::DontShow},
                                              {"Large", BusyIndicatorStyle::Large},
                                              {"InversedLarge", BusyIndicatorStyle::InversedLarge},
                                              {"Small", BusyIndicatorStyle::Small},
                                              {"InversedSmall", BusyIndicatorStyle::InversedSmall}});
    // CursorLockMode is declared with the input types, yet its names are registered here and not
    // in registerInput, which handles KeyCode, InputAxis and KeyTap.
    registry.enumeration<CursorLockMode>("CursorLockMode", {{"None", CursorLockMode::None},
                                                            {"Locked", CursorLockMode::Locked},
                                                            {"Confined", CursorLockMode::Confined}});

    // An asset type takes a second, plural string beside its type name, as "Texture" goes with
    // "textures". Both are plain text that the compiler does not check against the template
    // argument.
    registry.asset<AudioClip>("AudioClip", "audioClips");
    registry.asset<Texture>("Texture", "textures");
    registry.asset<Material>("Material", "materials");
    registry.asset<Model>("Model", "models");

    registry.component<AudioSource>("AudioSource");
    registry.component<AudioListener>("AudioListener");
    registry.component<Camera>("Camera");
    registry.component<Renderer>("Renderer");
}

}  // namespace platform
