#pragma once
// The audio, render and device backends every world gets (headless: they record what the game
// asks of them for tests and scenarios to read; the desktop front end plays and opens for real
// through them), and the look-ups of them.
#include "engine/World.h"

namespace engine {

class HeadlessAudio;
class HeadlessRender;
class HeadlessDevice;

void installHeadlessServices(World& world);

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
