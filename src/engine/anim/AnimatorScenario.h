#pragma once
// The scenario expectation `animator`:
//
//   - expect:
//       animator: {Canvas/Pause: {isOpen: true, state: Open}, Player: {Run: false, state1: Aim}}
//
// Under each object path: parameters by name (true|false), `state` for the current state of
// layer 0 and `stateN` for layer N, `weightN` for the weight of layer N (within 1e-4). A controller
// parameter named "state", "stateN" or "weightN" cannot be checked this way. An animator that has not taken
// up its controller yet (its object was never active) is checked against the fresh start it will make,
// without binding it.
namespace engine {
void registerAnimatorScenarios();
}  // namespace engine
