#pragma once
// The headless device's scenario expectations:
//
//   - expect:
//       link: "https://example.com/more"     # the last link opened since the last expect
//       link: ["https://a", "https://b"]     # or every one, in order ([] for none)
//       share: {type: text/plain, action: ACTION_SEND, extras: {EXTRA_TEXT: "..."}}
//                                            # the last intent started since the last expect
//       busy: {style: Large, running: true}
//       orientation: LandscapeLeft
namespace engine {

void registerDeviceScenarios();

}  // namespace engine
