#pragma once
// The headless audio's scenario expectations:
//
//   - expect:
//       played: [mission_complete, cash]     # clips heard since the last expect, in order
//       played: [{clip: cash, object: Player, oneShot: true}]   # or naming more than the clip
//       muted: [engine]                      # clips started unheard since the last expect (same forms)
//       listener: {volume: 0, pause: false}
namespace engine {

void registerAudioScenarios();

}  // namespace engine
