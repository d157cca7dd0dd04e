#pragma once
// The audio, render and device backends every world gets, and their scenario expectations:
//
//   expect:
//     played: [mission_complete, cash]     # clips heard since the last expect, in order
//     played: [{clip: cash, object: Player, oneShot: true}]   # or naming more than the clip
//     muted: [engine]                      # clips started unheard since the last expect (same forms)
//     link: "https://example.com/more"     # the last link opened since the last expect
//     link: ["https://a", "https://b"]     # or every one, in order ([] for none)
//     share: {type: text/plain, action: ACTION_SEND, extras: {EXTRA_TEXT: "..."}}
//                                          # the last intent started since the last expect
//     captured: [ScreenShot-1280X720-0.png]  # capture requests since the last expect
//     quality: 2
//     listener: {volume: 0, pause: false}
//     cursor: {visible: false, lock: Locked}
//     busy: {style: Large, running: true}
//     orientation: LandscapeLeft
//
// and the steps `hold: LeftShift` (the key goes down in the next frame and stays held) and
// `release: LeftShift` (it goes up in the next frame).
#include "engine/World.h"

namespace engine {

class HeadlessAudio;
class HeadlessRender;
class HeadlessDevice;

void installDeviceServices(World& world);
void registerDeviceScenarios();

// The world's headless backends, or nullptr when it runs other ones.
HeadlessAudio* headlessAudio(World& world);
HeadlessRender* headlessRender(World& world);
HeadlessDevice* headlessDevice(World& world);

// Drops what the world recorded for scenarios to read: the log's lines, the headless backends'
// played clips, links, intents, device events, capture requests and quality changes, and the
// physics events. A long run that reads none of them (the soak) calls it now and then, so they
// do not grow with the run.
void forgetRecords(World& world);

}  // namespace engine
