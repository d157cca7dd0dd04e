/*
 * Compares what a scenario expects with the log and listener state of the headless audio. The
 * registration function gives the scenario runner the checks by name, plus a hook that moves the
 * audio's mark to the end of its log. The played and muted checks share one comparison, which
 * looks only at entries from that mark on. A mismatch goes to run.fail, and the code after such a
 * call counts on it not returning.
 */
#include "engine/audio/AudioScenario.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/HeadlessServices.h"
#include "engine/Scenario.h"
#include "engine/audio/HeadlessAudio.h"

namespace engine {

namespace {

// Each item is a clip name, or {clip: name, object: path, oneShot: bool} naming what it must match.
void expectSounds(ScenarioRun& run, const yaml::Node& v, const char* what, bool heard) {
    auto& a = run.headless(v, headlessAudio(run.world()), what);
    if (!v.isSequence()) run.fail(v, std::string(what) + ": expected a list of clips");
    // These point into the audio's own record, so they hold only as long as no further sound
    // starts; nothing in this function runs a frame.
    const auto seen = a.since(a.mark, heard);
    std::vector<std::string> names;
    for (const PlayedSound* p : seen)
        names.push_back(p->clip + " (" + (p->oneShot ? "one-shot " : "") + "on " + p->object + ")");
    auto mismatch = [&](const yaml::Node& at, const std::string& why) {
        run.fail(at, std::string(what) + ": " + why + "; saw " + ScenarioRun::listText(names));
    };
    // The loop below indexes seen by list position, so the sizes must agree first. An empty list
    // therefore asserts that nothing started.
    if (v.size() != seen.size())
        mismatch(v, "expected " + std::to_string(v.size()) + " clip(s), " + std::to_string(seen.size()) +
                        " started");
    size_t i = 0;
    for (yaml::Node item : v) {
        // The index moves on here, so the messages below count from one: a mismatch on seen[0]
        // reads "at 1".
        const PlayedSound& p = *seen[i++];
        if (item.isScalar()) {
            if (item.scalar() != p.clip)
                mismatch(item, "expected " + ScenarioRun::text(item) + " at " + std::to_string(i));
            continue;
        }
        if (!item.isMapping())
            run.fail(item, std::string(what) + ": expected a clip name or {clip, object, oneShot}");
        // Only the keys written are compared, so {object: Player} accepts whichever clip started
        // on Player.
        for (auto [k, x] : item.entries()) {
            const std::string key(k.scalar());
            bool ok;
            if (key == "clip")
                ok = x.isScalar() && x.scalar() == p.clip;
            else if (key == "object")
                ok = x.isScalar() && x.scalar() == p.object;
            else if (key == "oneShot")
                ok = run.boolean(x, "oneShot") == p.oneShot;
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

void expectListener(ScenarioRun& run, const yaml::Node& v) {
    auto& a = run.headless(v, headlessAudio(run.world()), "listener");
    if (!v.isMapping()) run.fail(v, "listener: expected {volume: v, pause: p}");
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        if (key == "volume") {
            const float want = run.number(x, "listener.volume");
            // The tolerance absorbs float rounding: against 0.5, a volume of 0.500005 passes and
            // 0.5001 fails.
            if (std::fabs(want - a.listenerVolume()) > 1e-5f)
                run.fail(x, "listener.volume: expected " + ScenarioRun::text(x) + ", saw " +
                                std::to_string(a.listenerVolume()));
        } else if (key == "pause") {
            if (run.boolean(x, "listener.pause") != a.listenerPaused())
                run.fail(x, std::string("listener.pause: expected ") + ScenarioRun::text(x) + ", saw " +
                                (a.listenerPaused() ? "true" : "false"));
        } else {
            run.fail(k, "listener: unknown entry " + key + " (volume, pause)");
        }
    }
}

}  // namespace

void registerAudioScenarios() {
    ScenarioRunner::addExpectation("played", expectPlayed);
    ScenarioRunner::addExpectation("muted", expectMuted);
    ScenarioRunner::addExpectation("listener", expectListener);
    ScenarioRunner::addExpectHook([](ScenarioRun& run) {
        // With the mark at the log's size the next comparison starts empty. A world without
        // headless audio has no mark to move.
        if (auto* a = headlessAudio(run.world())) a->mark = a->played().size();
    });
}

}  // namespace engine
