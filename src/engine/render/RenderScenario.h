#pragma once
// The headless render's scenario expectations:
//
//   - expect:
//       captured: [ScreenShot-1280X720-0.png]  # capture requests since the last expect
//       quality: 2                             # the quality level
//       material: {Hair: hair_long}            # a material's main texture, by name ("" for none)
namespace engine {

void registerRenderScenarios();

}  // namespace engine
