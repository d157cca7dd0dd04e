#pragma once
// The scenario expectation `animator`:
//
//   - expect:
//       animator: {Canvas/Pause: {isOpen: true, state: Open}, Player: {Run: false, state1: Aim}}
//
// Under each object path: parameters by name (true|false), `state` for the current state of
// layer 0 and `stateN` for layer N. A controller parameter named "state" or "stateN" cannot be
// checked this way.
namespace engine {
void registerAnimatorScenarios();
}  // namespace engine
