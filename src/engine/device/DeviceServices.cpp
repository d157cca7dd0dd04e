/*
 * Equips a world with headless audio, render and device services and lets scenarios check what
 * those services recorded. Each backend is registered under its platform interface and found again
 * through it, so a world running some other implementation yields null rather than a wrong cast.
 * Expectations read either current state, such as quality or cursor, or the part of a log after a
 * mark, which the hook registered at the end moves forward. The hold and release steps drive
 * scripted input instead. Failures go through run.fail, and much of the code depends on that call
 * not returning.
 */
#include "engine/device/DeviceServices.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Scenario.h"
#include "engine/ScriptedInput.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/device/HeadlessDevice.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/HeadlessRender.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceService.h"
#include "platform/device/Intent.h"
#include "platform/input/Input.h"
#include "platform/render/Material.h"
#include "platform/render/RenderService.h"

namespace engine {

// Each backend is handed to the world as a system and then offered under its platform interface.
// The second call matters as much as the first: the lookups below search by the interface's key
// and would not find a backend that was merely installed.
void installDeviceServices(World& world) {
    auto& audio = world.install(std::make_unique<HeadlessAudio>(world));
    world.provide<platform::AudioService>(&audio);
    auto& render = world.install(std::make_unique<HeadlessRender>(world));
    world.provide<platform::RenderService>(&render);
    auto& device = world.install(std::make_unique<HeadlessDevice>(world));
    world.provide<platform::DeviceService>(&device);
}

// Null when the world has no audio service or its service is of another class, since dynamic_cast
// yields null for both. Callers must test the result; the two lookups below work the same way.
HeadlessAudio* headlessAudio(World& world) {
    return dynamic_cast<HeadlessAudio*>(world.service(platform::serviceKey<platform::AudioService>()));
}
HeadlessRender* headlessRender(World& world) {
    return dynamic_cast<HeadlessRender*>(world.service(platform::serviceKey<platform::RenderService>()));
}
HeadlessDevice* headlessDevice(World& world) {
    return dynamic_cast<HeadlessDevice*>(world.service(platform::serviceKey<platform::DeviceService>()));
}

// Empties the logs so that a long run doesn't keep growing them. For the audio, the mark goes back
// to zero along with the count; a mark left above the count would hide the sounds that start next.
// Backends the world lacks are skipped.
void forgetRecords(World& world) {
    platform::Log::clear();
    if (auto* a = headlessAudio(world)) a->forgetPlayed();
    if (auto* r = headlessRender(world)) r->forgetRecords();
    if (auto* d = headlessDevice(world)) d->forgetRecords();
    if (auto* p = BulletPhysics::of(world)) p->forgetEvents();
}

namespace {

std::string listText(const std::vector<std::string>& items) {
    std::string s = "[";
    // The separator goes before every item but the first: two items give "[a, b]" and none gives
    // "[]".
    for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
    return s + "]";
}

std::vector<std::string> scalarList(ScenarioRun& run, const yaml::Node& v, const char* what) {
    if (!v.isSequence()) run.fail(v, std::string(what) + ": expected a list");
    std::vector<std::string> out;
    for (yaml::Node item : v) {
        // The failure is raised at the item itself, so the reported position is that of the bad
        // entry and not of the whole list.
        if (!item.isScalar()) run.fail(item, std::string(what) + ": expected a list of names");
        out.emplace_back(item.scalar());
    }
    return out;
}

void expectList(ScenarioRun& run, const yaml::Node& v, const char* what,
                const std::vector<std::string>& seen) {
    const auto want = scalarList(run, v, what);
    // Order and repeats count: [a, b] differs from [b, a], and [a] from [a, a]. An empty list
    // passes only when nothing was seen.
    if (want != seen)
        run.fail(v, std::string(what) + ": expected " + listText(want) + ", saw " + listText(seen));
}

// Turns a null lookup into a scenario failure at the node, so the checks can work with a
// reference. The dereference is valid only because fail is expected not to return.
template <class B>
B& backend(ScenarioRun& run, const yaml::Node& v, B* b, const char* what) {
    if (!b) run.fail(v, std::string(what) + ": this world runs no headless backend for it");
    return *b;
}

// The value is read only after the test for a missing one, so text that is not a boolean fails
// here instead of counting as false.
bool boolean(ScenarioRun& run, const yaml::Node& v, const char* what) {
    auto b = v.asBool();
    if (!b) run.fail(v, std::string(what) + ": expected true or false, got " + ScenarioRun::text(v));
    return *b;
}

template <class E>
E enumValue(ScenarioRun& run, const yaml::Node& v, const char* what) {
    int64_t x = 0;
    // The scalar test comes first, so a list or mapping is rejected before its text is asked for.
    // The cast below is reached only once x holds the value of a known name.
    if (!v.isScalar() || !platform::typeDesc<E>()->enumValue(v.scalar(), x))
        run.fail(v, std::string(what) + ": unknown value " + ScenarioRun::text(v));
    return static_cast<E>(x);
}

template <class E>
std::string enumText(E e) {
    return platform::typeDesc<E>()->enumName(static_cast<int64_t>(e));
}

// Each item is a clip name, or {clip: name, object: path, oneShot: bool} naming what it must match.
void expectSounds(ScenarioRun& run, const yaml::Node& v, const char* what, bool heard) {
    auto& a = backend(run, v, headlessAudio(run.world()), what);
    if (!v.isSequence()) run.fail(v, std::string(what) + ": expected a list of clips");
    // The result points into the audio's log, which must not grow while the comparison runs. The
    // mark limits it to starts since the hook last ran, and heard picks the audible or the muted
    // ones.
    const auto seen = a.since(a.mark, heard);
    std::vector<std::string> names;
    // These texts serve only the failure messages; a one-shot of cash on Player reads "cash
    // (one-shot on Player)".
    for (const PlayedSound* p : seen)
        names.push_back(p->clip + " (" + (p->oneShot ? "one-shot " : "") + "on " + p->object + ")");
    auto mismatch = [&](const yaml::Node& at, const std::string& why) {
        run.fail(at, std::string(what) + ": " + why + "; saw " + listText(names));
    };
    // Checked before the loop, which takes seen[i] for each item without a bounds test of its own.
    // Two items against three starts fail here, even if the first two agree.
    if (v.size() != seen.size())
        mismatch(v, "expected " + std::to_string(v.size()) + " clip(s), " + std::to_string(seen.size()) +
                        " started");
    size_t i = 0;
    for (yaml::Node item : v) {
        // After this i is the item's one-based position, which is what the messages print.
        const PlayedSound& p = *seen[i++];
        if (item.isScalar()) {
            if (item.scalar() != p.clip)
                mismatch(item, "expected " + ScenarioRun::text(item) + " at " + std::to_string(i));
            continue;
        }
        if (!item.isMapping())
            run.fail(item, std::string(what) + ": expected a clip name or {clip, object, oneShot}");
        for (auto [k, x] : item.entries()) {
            const std::string key(k.scalar());
            // Each known key sets this; the branch for an unknown key leaves it unset and relies
            // on fail to end the check.
            bool ok;
            if (key == "clip")
                ok = x.isScalar() && x.scalar() == p.clip;
            else if (key == "object")
                ok = x.isScalar() && x.scalar() == p.object;
            else if (key == "oneShot")
                ok = boolean(run, x, "oneShot") == p.oneShot;
            else
                run.fail(k, std::string(what) + ": unknown entry " + key + " (clip, object, oneShot)");
            if (!ok) mismatch(x, "expected " + key + " " + ScenarioRun::text(x) + " at " + std::to_string(i));
        }
    }
}

void expectPlayed(ScenarioRun& run, const yaml::Node& v) {
    expectSounds(run, v, "played", true);
}

void expectMuted(ScenarioRun& run, const yaml::Node& v) {
    expectSounds(run, v, "muted", false);
}

void expectLink(ScenarioRun& run, const yaml::Node& v) {
    auto& d = backend(run, v, headlessDevice(run.world()), "link");
    // Takes the tail of the link log: a mark equal to the log's size gives an empty list. The mark
    // must stay within the log.
    const std::vector<std::string> seen(d.links().begin() + static_cast<long>(d.linkMark), d.links().end());
    // The list form must account for every link in the window, in order. The single form below
    // looks at the newest link and ignores earlier ones.
    if (v.isSequence()) return expectList(run, v, "link", seen);
    if (!v.isScalar()) run.fail(v, "link: expected a link or a list of links");
    // Guards the back() below, which needs at least one link.
    if (seen.empty()) run.fail(v, "link: expected " + ScenarioRun::text(v) + ", saw no link opened");
    if (seen.back() != v.scalar())
        run.fail(v, "link: expected " + ScenarioRun::text(v) + ", saw " + seen.back());
}

// An intent constant's name (ACTION_SEND) or the full text.
std::string intentText(const yaml::Node& v) {
    const std::string s(v.scalar());
    // Only texts with these prefixes are looked up, so an ordinary text such as text/plain is
    // returned as written. A prefixed text without a constant also falls through to itself.
    if (s.rfind("ACTION_", 0) == 0 || s.rfind("EXTRA_", 0) == 0) {
        std::string c = platform::Intent::constant(s);
        if (!c.empty()) return c;
    }
    return s;
}

void expectShare(ScenarioRun& run, const yaml::Node& v) {
    auto& d = backend(run, v, headlessDevice(run.world()), "share");
    if (!v.isMapping()) run.fail(v, "share: expected {type: ..., action: ..., extras: {...}}");
    // Makes sure that the last intent is a new one. If the mark is 2 and two intents exist, both
    // belong to an earlier window and the check fails.
    if (d.intents().size() <= d.intentMark) run.fail(v, "share: no intent was started since the last expect");
    const StartedIntent& s = d.intents().back();
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        // Shared by type, action and class, so each of them accepts either a constant's name or
        // the full text. The key is captured to name the entry in the message.
        auto check = [&](const std::string& seen) {
            if (!x.isScalar()) run.fail(x, "share." + key + ": expected a text");
            if (intentText(x) != seen)
                run.fail(x, "share." + key + ": expected " + ScenarioRun::text(x) + ", saw " + seen);
        };
        if (key == "type") {
            check(s.type);
        } else if (key == "action") {
            check(s.action);
        } else if (key == "class") {
            check(s.className);
        } else if (key == "extras") {
            if (!x.isMapping()) run.fail(x, "share.extras: expected {name: text}");
            for (auto [ek, ev] : x.entries()) {
                // The key is resolved like an action, so EXTRA_TEXT matches the extra stored under
                // that constant's text. The value below gets no such treatment.
                const std::string name = intentText(ek);
                const std::string* seen = nullptr;
                // The loop runs to the end, so the last extra of that name wins. Extras of the
                // intent that the scenario doesn't name are not checked.
                for (const auto& [n, val] : s.extras)
                    if (n == name) seen = &val;
                if (!seen) run.fail(ek, "share.extras: the intent has no extra " + name);
                if (!ev.isScalar() || ev.scalar() != *seen)
                    run.fail(ev, "share.extras." + std::string(ek.scalar()) + ": expected " +
                                     ScenarioRun::text(ev) + ", saw " + *seen);
            }
        } else {
            run.fail(k, "share: unknown entry " + key + " (type, action, class, extras)");
        }
    }
}

void expectCaptured(ScenarioRun& run, const yaml::Node& v) {
    auto& r = backend(run, v, headlessRender(run.world()), "captured");
    std::vector<std::string> seen;
    // Starts at the render's mark, so captures from before it don't count. What is compared is the
    // file names, in the order of the captures.
    for (size_t i = r.mark; i < r.captures().size(); ++i) seen.push_back(r.captures()[i].fileName);
    expectList(run, v, "captured", seen);
}

void expectQuality(ScenarioRun& run, const yaml::Node& v) {
    auto& r = backend(run, v, headlessRender(run.world()), "quality");
    auto n = v.asInt();
    // A value that is not an integer must stop here, since the next line dereferences n.
    if (!n) run.fail(v, "quality: expected a level");
    if (*n != r.qualityLevel())
        run.fail(v,
                 "quality: expected " + ScenarioRun::text(v) + ", saw " + std::to_string(r.qualityLevel()));
}

// material: {Hair: hair_long}: the material's current main texture, by name ("" for none).
void expectMaterial(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "material: expected {material: texture}");
    for (auto [k, x] : v.entries()) {
        const std::string name(k.scalar());
        // The predicate admits only materials, so an asset of another type with the same name is
        // not taken, and the static_cast is valid for what comes back. A null result stays null
        // through the cast and is caught below.
        auto* m = static_cast<platform::Material*>(run.world().content().findAsset(
            name, [](platform::Object* o) { return dynamic_cast<platform::Material*>(o) != nullptr; }));
        if (!m) run.fail(k, "material: no material " + name);
        if (!x.isScalar()) run.fail(x, "material." + name + ": expected a texture name");
        // A material without a main texture reads as an empty name, so an empty text in the
        // scenario asserts that there is none. The message then prints "none" to keep the blank
        // visible.
        const std::string seen = m->mainTexture ? m->mainTexture->name() : "";
        if (x.scalar() != seen)
            run.fail(x, "material." + name + ": expected main texture " + ScenarioRun::text(x) + ", saw " +
                            (seen.empty() ? "none" : seen));
    }
}

void expectListener(ScenarioRun& run, const yaml::Node& v) {
    auto& a = backend(run, v, headlessAudio(run.world()), "listener");
    if (!v.isMapping()) run.fail(v, "listener: expected {volume: v, pause: p}");
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        if (key == "volume") {
            const float want = run.number(x, "listener.volume");
            // An exact comparison would fail on rounding alone. A difference up to 0.00001 is
            // accepted, so 0.3 matches 0.300005 but not 0.3001.
            if (std::fabs(want - a.listenerVolume()) > 1e-5f)
                run.fail(x, "listener.volume: expected " + ScenarioRun::text(x) + ", saw " +
                                std::to_string(a.listenerVolume()));
        } else if (key == "pause") {
            if (boolean(run, x, "listener.pause") != a.listenerPaused())
                run.fail(x, std::string("listener.pause: expected ") + ScenarioRun::text(x) + ", saw " +
                                (a.listenerPaused() ? "true" : "false"));
        } else {
            run.fail(k, "listener: unknown entry " + key + " (volume, pause)");
        }
    }
}

// Reads the world's input state directly, so unlike most checks here it needs no headless backend.
void expectCursor(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "cursor: expected {visible: v, lock: None|Locked|Confined}");
    const platform::InputState& in = run.world().input();
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        if (key == "visible") {
            if (boolean(run, x, "cursor.visible") != in.cursorVisible)
                run.fail(x, std::string("cursor.visible: expected ") + ScenarioRun::text(x) + ", saw " +
                                (in.cursorVisible ? "true" : "false"));
        } else if (key == "lock") {
            if (enumValue<platform::CursorLockMode>(run, x, "cursor.lock") != in.cursorLock)
                run.fail(
                    x, "cursor.lock: expected " + ScenarioRun::text(x) + ", saw " + enumText(in.cursorLock));
        } else {
            run.fail(k, "cursor: unknown entry " + key + " (visible, lock)");
        }
    }
}

// Compares the indicator's present state, with no mark involved: a start and stop between two
// expects goes unnoticed.
void expectBusy(ScenarioRun& run, const yaml::Node& v) {
    auto& d = backend(run, v, headlessDevice(run.world()), "busy");
    if (!v.isMapping()) run.fail(v, "busy: expected {style: s, running: r}");
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        if (key == "style") {
            if (enumValue<platform::BusyIndicatorStyle>(run, x, "busy.style") != d.busyStyle())
                run.fail(x,
                         "busy.style: expected " + ScenarioRun::text(x) + ", saw " + enumText(d.busyStyle()));
        } else if (key == "running") {
            if (boolean(run, x, "busy.running") != d.busyRunning())
                run.fail(x, std::string("busy.running: expected ") + ScenarioRun::text(x) + ", saw " +
                                (d.busyRunning() ? "true" : "false"));
        } else {
            run.fail(k, "busy: unknown entry " + key + " (style, running)");
        }
    }
}

void expectOrientation(ScenarioRun& run, const yaml::Node& v) {
    auto& d = backend(run, v, headlessDevice(run.world()), "orientation");
    if (enumValue<platform::ScreenOrientation>(run, v, "orientation") != d.orientation())
        run.fail(v, "orientation: expected " + ScenarioRun::text(v) + ", saw " + enumText(d.orientation()));
}

// Resolves the key and also makes sure that the world has scripted input, because both steps below
// call through that pointer without a test of their own.
platform::KeyCode keyOf(ScenarioRun& run, const yaml::Node& v, const char* what) {
    auto key = v.isScalar() ? platform::keyFromName(v.scalar()) : std::nullopt;
    if (!key) run.fail(v, std::string(what) + ": unknown key " + ScenarioRun::text(v));
    if (!run.world().scriptedInput()) run.fail(v, std::string(what) + ": this world has no scripted input");
    return *key;
}

// The frame lets the world run once with the key down before the next step. Nothing here lifts the
// key again, so it stays held until something releases it.
void stepHold(ScenarioRun& run, const yaml::Node& v) {
    run.world().scriptedInput()->holdKey(keyOf(run, v, "hold"));
    run.runFrames(1);
}

// Runs a frame as well, so that the release is in effect for one frame before a following step can
// press the key again.
void stepRelease(ScenarioRun& run, const yaml::Node& v) {
    run.world().scriptedInput()->releaseKey(keyOf(run, v, "release"));
    run.runFrames(1);
}

}  // namespace

void registerDeviceScenarios() {
    ScenarioRunner::addExpectation("played", expectPlayed);
    ScenarioRunner::addExpectation("muted", expectMuted);
    ScenarioRunner::addExpectation("link", expectLink);
    ScenarioRunner::addExpectation("share", expectShare);
    ScenarioRunner::addExpectation("captured", expectCaptured);
    ScenarioRunner::addExpectation("quality", expectQuality);
    ScenarioRunner::addExpectation("material", expectMaterial);
    ScenarioRunner::addExpectation("listener", expectListener);
    ScenarioRunner::addExpectation("cursor", expectCursor);
    ScenarioRunner::addExpectation("busy", expectBusy);
    ScenarioRunner::addExpectation("orientation", expectOrientation);
    ScenarioRunner::addStep("hold", stepHold);
    ScenarioRunner::addStep("release", stepRelease);
    // Ends the window for every log at once, so sounds, captures, links and intents that a
    // scenario left unchecked don't carry over to a later expect. Each backend is tested on its
    // own, as a world may have only some of them.
    ScenarioRunner::addExpectHook([](ScenarioRun& run) {
        if (auto* a = headlessAudio(run.world())) a->mark = a->played().size();
        if (auto* r = headlessRender(run.world())) r->mark = r->captures().size();
        if (auto* d = headlessDevice(run.world())) {
            d->linkMark = d->links().size();
            d->intentMark = d->intents().size();
        }
    });
}

}  // namespace engine
