#pragma once
// The UI's scenario steps and expectations:
//   - click: Canvas/Pause/Resume     presses at the centre of that Button through the same path as
//                                    a tap, runs one frame, and fails naming why when the button
//                                    cannot take the click (no Button, inactive, disabled, not
//                                    interactable, a group, no canvas, a mask, something on top)
//   - press: Canvas/HUD/Fire         the same, but the touch stays down (a press-and-hold control)
//   - lift: Canvas/HUD/Fire          ends that held touch in the next frame (the button's onRelease)
//   - press: [1175, 105]             a finger put down at a screen point and kept there (a pedal)
//   - lift: [1175, 105]              lifts the finger held at that point
//   - expect:
//       text: {Canvas/HUD/Cash: "300"}         the Text at the path
//       fill: {Canvas/HUD/Energy: 0.5}         the Image's fill amount
//       alpha: {Canvas/Pause: 1}               the combined CanvasGroup alpha at the path
//       interactable: {Canvas/Pause/Resume: true}   whether that Button would take a click now
namespace engine {

void registerUiScenarios();

}  // namespace engine
