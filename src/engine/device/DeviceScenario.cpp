/*
 * Checks a scenario's expectations about links, intents, the busy indicator and the screen
 * orientation against the headless device. Links and intents are logs, read from a mark that the
 * registered hook moves to their end; the busy indicator and orientation are compared as they
 * stand at the time of the check. Failures go to run.fail with the node at fault, and the code
 * after such a call relies on it not returning.
 */
#include "engine/device/DeviceScenario.h"

#include <string>
#include <vector>

#include "engine/HeadlessServices.h"
#include "engine/Scenario.h"
#include "engine/device/HeadlessDevice.h"
#include "platform/device/DeviceService.h"
#include "platform/device/Intent.h"

namespace engine {

namespace {

void expectLink(ScenarioRun& run, const yaml::Node& v) {
    auto& d = run.headless(v, headlessDevice(run.world()), "link");
    // Copies the links opened after the mark: with five links and a mark of 2, the last three. The
    // mark must not exceed the number of links, or the range would be invalid.
    const std::vector<std::string> seen(d.links().begin() + static_cast<long>(d.linkMark), d.links().end());
    // A list is matched against all the links in the window, while a single text below is matched
    // against the last one alone.
    if (v.isSequence()) return run.expectNames(v, "link", seen);
    if (!v.isScalar()) run.fail(v, "link: expected a link or a list of links");
    // This has to come before seen.back(), which is undefined on an empty vector.
    if (seen.empty()) run.fail(v, "link: expected " + ScenarioRun::text(v) + ", saw no link opened");
    if (seen.back() != v.scalar())
        run.fail(v, "link: expected " + ScenarioRun::text(v) + ", saw " + seen.back());
}

// An intent constant's name (ACTION_SEND) or the full text.
std::string intentText(const yaml::Node& v) {
    const std::string s(v.scalar());
    // Searching backwards from position 0 can match only at the very start, so these are prefix
    // tests.
    if (s.rfind("ACTION_", 0) == 0 || s.rfind("EXTRA_", 0) == 0) {
        std::string c = platform::Intent::constant(s);
        // An empty result means no constant was found, and the text then stands for itself.
        if (!c.empty()) return c;
    }
    return s;
}

void expectShare(ScenarioRun& run, const yaml::Node& v) {
    auto& d = run.headless(v, headlessDevice(run.world()), "share");
    if (!v.isMapping()) run.fail(v, "share: expected {type: ..., action: ..., extras: {...}}");
    // Without this, back() could return an intent from before the mark. With three intents and a
    // mark of 3 there is nothing new; with none at all, back() would be undefined.
    if (d.intents().size() <= d.intentMark) run.fail(v, "share: no intent was started since the last expect");
    const StartedIntent& s = d.intents().back();
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        // The expected side passes through intentText, so a constant's name and its full text both
        // match. The seen side is compared as recorded.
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
                // Names of extras may be written as constants, but their values are compared
                // literally.
                const std::string name = intentText(ek);
                const std::string* seen = nullptr;
                // The search doesn't stop at a match, so if a name occurs twice the later value is
                // the one compared.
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

// Only the entries given are checked, so {running: true} leaves the style open.
void expectBusy(ScenarioRun& run, const yaml::Node& v) {
    auto& d = run.headless(v, headlessDevice(run.world()), "busy");
    if (!v.isMapping()) run.fail(v, "busy: expected {style: s, running: r}");
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        if (key == "style") {
            if (run.enumValue<platform::BusyIndicatorStyle>(x, "busy.style") != d.busyStyle())
                run.fail(x, "busy.style: expected " + ScenarioRun::text(x) + ", saw " +
                                ScenarioRun::enumText(d.busyStyle()));
        } else if (key == "running") {
            if (run.boolean(x, "busy.running") != d.busyRunning())
                run.fail(x, std::string("busy.running: expected ") + ScenarioRun::text(x) + ", saw " +
                                (d.busyRunning() ? "true" : "false"));
        } else {
            run.fail(k, "busy: unknown entry " + key + " (style, running)");
        }
    }
}

void expectOrientation(ScenarioRun& run, const yaml::Node& v) {
    auto& d = run.headless(v, headlessDevice(run.world()), "orientation");
    if (run.enumValue<platform::ScreenOrientation>(v, "orientation") != d.orientation())
        run.fail(v, "orientation: expected " + ScenarioRun::text(v) + ", saw " +
                        ScenarioRun::enumText(d.orientation()));
}

}  // namespace

void registerDeviceScenarios() {
    ScenarioRunner::addExpectation("link", expectLink);
    ScenarioRunner::addExpectation("share", expectShare);
    ScenarioRunner::addExpectation("busy", expectBusy);
    ScenarioRunner::addExpectation("orientation", expectOrientation);
    // Both marks move together, so one expect closes the window for links and intents alike,
    // whichever of them it checked.
    ScenarioRunner::addExpectHook([](ScenarioRun& run) {
        if (auto* d = headlessDevice(run.world())) {
            d->linkMark = d->links().size();
            d->intentMark = d->intents().size();
        }
    });
}

}  // namespace engine
