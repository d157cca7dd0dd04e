#pragma once
// The scripted input's scenario steps and expectation:
//
//   - key: Escape          goes down in the next frame and up in the one after (the step runs one)
//   - hold: LeftShift      goes down in the next frame and stays held
//   - release: LeftShift   goes up in the next frame
//   - touch: [640, 360]    a tap: begins in the next frame, ends in the one after
//   - expect:
//       cursor: {visible: false, lock: Locked}   the cursor as the game last set it
//
// A finger held on a button or at a point (`press`, `lift`) and `click` are the UI's
// (ui/UiScenario.h): they aim at what is on the screen.
namespace engine {

void registerInputScenarios();

}  // namespace engine
