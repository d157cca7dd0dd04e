/*
 * Creates three backends as systems of the world and provides each under its platform interface,
 * so callers can ask for the interface while the look-ups here lead back to the concrete class.
 * forgetRecords goes through the same look-ups, so it also works in a world where some backends
 * were replaced.
 */
#include "engine/HeadlessServices.h"

#include <memory>

#include "engine/audio/HeadlessAudio.h"
#include "engine/device/HeadlessDevice.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/HeadlessRender.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceService.h"
#include "platform/render/RenderService.h"

namespace engine {

void installHeadlessServices(World& world) {
    auto& audio = world.install(std::make_unique<HeadlessAudio>(world));
    world.provide<platform::AudioService>(&audio);
    auto& render = world.install(std::make_unique<HeadlessRender>(world));
    world.provide<platform::RenderService>(&render);
    auto& device = world.install(std::make_unique<HeadlessDevice>(world));
    world.provide<platform::DeviceService>(&device);
}

HeadlessAudio* headlessAudio(World& world) {
    // dynamic_cast gives nullptr when the service under this key is of another class, so callers
    // have to check the result.
    return dynamic_cast<HeadlessAudio*>(world.service(platform::serviceKey<platform::AudioService>()));
}
HeadlessRender* headlessRender(World& world) {
    return dynamic_cast<HeadlessRender*>(world.service(platform::serviceKey<platform::RenderService>()));
}
HeadlessDevice* headlessDevice(World& world) {
    return dynamic_cast<HeadlessDevice*>(world.service(platform::serviceKey<platform::DeviceService>()));
}

void forgetRecords(World& world) {
    platform::Log::clear();
    // Each backend is tested on its own, so a replaced one is skipped and the rest are still
    // emptied.
    if (auto* a = headlessAudio(world)) a->forgetPlayed();
    if (auto* r = headlessRender(world)) r->forgetRecords();
    if (auto* d = headlessDevice(world)) d->forgetRecords();
    if (auto* p = BulletPhysics::of(world)) p->forgetEvents();
}

}  // namespace engine
