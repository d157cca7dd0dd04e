/*
 * Plays a YAML scenario against a game world and reports a pass or the first failure.
 * ScenarioRunner::run reads the top-level keys, prepares content, store and input, builds the
 * World, loads the starting scene, then finds each step's function in a table and calls it with
 * the ScenarioRun, which carries the world, the trace and the log lines seen so far. An `expect`
 * step goes through a second table and then empties those lines. A check that does not hold
 * throws, which ends the steps; run catches it, then saves any recording and tells the observer.
 */
#include "engine/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/Content.h"
#include "engine/MemoryStore.h"
#include "engine/Replay.h"
#include "engine/ScriptedInput.h"
#include "engine/Services.h"
#include "engine/SqliteStore.h"
#include "engine/Values.h"
#include "engine/render/ModelFile.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/ui/UiService.h"

namespace engine {

namespace fs = std::filesystem;
using platform::Component;
using platform::GameObject;

namespace {

std::map<std::string, ScenarioRunner::Step>& stepTable();
std::map<std::string, ScenarioRunner::Expectation>& expectTable();
// The list, like the two tables, is a static inside a function: it is built on the first call, so
// code that registers before main finds it ready.
std::vector<ScenarioRunner::ExpectHook>& expectHooks() {
    static std::vector<ScenarioRunner::ExpectHook> hooks;
    return hooks;
}

// Writes {key: value} into a store: whole numbers as ints, other numbers as floats, the rest (and
// anything quoted) as strings. The start's store and the `prefs:` step both write this way.
void writePrefs(platform::KeyValueStore& store, const yaml::Node& prefs) {
    if (!prefs.isMapping()) prefs.fail("prefs: expected {key: value}");
    for (auto [k, v] : prefs.entries()) {
        // The text is read first, but a key that is no scalar or is empty is refused before
        // anything is stored for it. Entries above it have been written by then.
        const std::string key(k.scalar());
        if (!k.isScalar() || key.empty()) k.fail("prefs: expected a key name");
        if (!v.isScalar()) v.fail("prefs: expected a number or a text");
        if (!v.quoted() && v.asInt()) {
            // The range is checked on the 64-bit value, before the cast: 2147483648 is refused
            // instead of turning into a negative number.
            if (*v.asInt() < INT32_MIN || *v.asInt() > INT32_MAX) v.fail("prefs: does not fit in 32 bits");
            store.setInt(key, static_cast<int32_t>(*v.asInt()));
        } else if (!v.quoted() && v.asDouble()) {
            store.setFloat(key, static_cast<float>(*v.asDouble()));
        } else {
            store.setString(key, v.scalar());
        }
    }
}

// Path aliases: `paths: {fire: Canvas/HUD/GunControls/FirePistol}` names paths once; under
// `steps:` a plain scalar (a key or a value) that starts with `$name` has it replaced by that path,
// the rest kept (`$fire/Icon`, `$fire/Button.interactable`). An alias may use those before it. A
// `$` that names no alias is refused where it is written; a quoted scalar is taken as it stands.
using Aliases = std::map<std::string, std::string, std::less<>>;

bool aliasChar(char c) {
    // isalnum is undefined for a negative char, which a byte of a UTF-8 letter can be, hence the
    // cast.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// `text` with its leading alias replaced, or nothing when it uses none.
std::optional<std::string> expandAlias(const yaml::Node& at, std::string_view text, const Aliases& aliases) {
    if (text.empty() || text[0] != '$') return std::nullopt;
    size_t end = 1;
    while (end < text.size() && aliasChar(text[end])) ++end;
    // For `$fire/Icon` the scan stops at index 5, so the name is `fire` and the rest, `/Icon`, is
    // appended to the alias's path.
    const std::string_view name = text.substr(1, end - 1);
    // Aliases compares with std::less<>, so a string_view can be looked up without building a
    // string.
    auto it = aliases.find(name);
    if (it == aliases.end()) {
        std::string known;
        for (const auto& [n, path] : aliases) known += (known.empty() ? "" : ", ") + n;
        at.fail("unknown path alias \"$" + std::string(name) + "\" (" +
                (known.empty() ? std::string("the scenario names no paths") : "paths: " + known) + ")");
    }
    // A name ends at the first character that is no letter, digit or _, so `$fire-x` finds the
    // alias `fire` and would be joined to `-x`; such text is refused instead.
    if (end < text.size() && text[end] != '/' && text[end] != '.')
        at.fail("a path alias ends at / or . (\"" + std::string(text) + "\")");
    return it->second + std::string(text.substr(end));
}

// Walks the tree and rewrites scalars in the document itself, mapping keys as well as values,
// since steps such as `set` and `field` have their paths as keys. It runs before the world is
// built, so a wrong alias in the last step stops the scenario before the first one.
void putAliases(yaml::Document& doc, const yaml::Node& n, const Aliases& aliases) {
    if (n.isScalar()) {
        if (n.quoted()) return;
        if (auto full = expandAlias(n, n.scalar(), aliases)) doc.setScalar(n, *full);
    } else if (n.isSequence()) {
        for (yaml::Node item : n) putAliases(doc, item, aliases);
    } else if (n.isMapping()) {
        for (auto [k, v] : n.entries()) {
            putAliases(doc, k, aliases);
            putAliases(doc, v, aliases);
        }
    }
}

// Builds the table in file order, expanding each path with the entries above it: after `hud:
// Canvas/HUD`, `fire: $hud/Fire` stands for Canvas/HUD/Fire. Without `paths:` the table is empty,
// and an unquoted `$` at the start of a step's text is then refused.
Aliases readAliases(const yaml::Node& paths) {
    Aliases aliases;
    if (!paths.valid()) return aliases;
    if (!paths.isMapping()) paths.fail("paths: expected {name: Path}");
    for (auto [k, v] : paths.entries()) {
        const std::string name(k.scalar());
        if (name.empty() || !std::all_of(name.begin(), name.end(), aliasChar))
            k.fail("paths: an alias name is letters, digits and _");
        if (!v.isScalar() || v.scalar().empty()) v.fail("paths: expected the path " + name + " stands for");
        auto full = v.quoted() ? std::nullopt : expandAlias(v, v.scalar(), aliases);
        // emplace does not overwrite: should a name come twice, the first path stands.
        aliases.emplace(name, full ? *full : std::string(v.scalar()));
    }
    return aliases;
}

// ---- steps ----------------------------------------------------------------------------------

// Writes progress keys mid-run, as another part of the game would (no frame runs).
void stepPrefs(ScenarioRun& run, const yaml::Node& v) {
    writePrefs(run.world().store(), v);
}

// Removes an object as game code does: it goes at the end of the frame the step runs.
void stepDestroy(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isScalar()) run.fail(v, "destroy: expected the path of an object");
    GameObject& o = run.object(v, v.scalar());
    run.world().destroy(o, 0.0f);
    // The frame is run here so that the next step already finds the object gone.
    run.runFrames(1);
}

void stepTimeScale(ScenarioRun& run, const yaml::Node& v) {
    const float scale = run.number(v, "timeScale");
    // run.number has refused a NaN by now, which would slip through both comparisons. 0 is
    // allowed. No frame runs here.
    if (scale < 0 || scale > 100) run.fail(v, "timeScale: expected 0 to 100");
    run.world().setTimeScale(scale);
}

void stepScreen(ScenarioRun& run, const yaml::Node& v) {
    auto size = [&](const yaml::Node& n) {
        auto i = n.asInt();
        // The bounds are checked before the value is narrowed to int, and a wrong part is reported
        // at the whole pair `v`.
        if (!i || *i < 1 || *i > 16384) run.fail(v, "screen: expected [width, height] in pixels, 1 to 16384");
        return static_cast<int>(*i);
    };
    if (!v.isSequence() || v.size() != 2) run.fail(v, "screen: expected [width, height] in pixels");
    run.world().setScreenSize(size(v[0]), size(v[1]));
    // Laid out at once, so that a click step that follows aims where the new layout puts things.
    if (auto* ui = dynamic_cast<platform::UiService*>(
            run.world().service(platform::serviceKey<platform::UiService>())))
        ui->layout();
}

void stepFrames(ScenarioRun& run, const yaml::Node& v) {
    auto n = v.asInt();
    // 0 is accepted and runs nothing. The upper bound also keeps the cast to int within range.
    if (!n || *n < 0 || *n > 10'000'000) run.fail(v, "frames: expected a count of frames");
    run.runFrames(static_cast<int>(*n));
}

void stepSeconds(ScenarioRun& run, const yaml::Node& v) {
    const float s = run.number(v, "seconds");
    if (s < 0 || s > 100000) run.fail(v, "seconds: expected 0 to 100000");
    World& w = run.world();
    // The margin of a microsecond absorbs rounding in the summed frame times: for 1 second from
    // time 0 the end is 0.999999, so a clock at 0.9999999 counts as there and no extra frame runs.
    // Frames are whole, so the wait may overshoot by part of one.
    const double end = w.timeState().unscaledTime + s - 1e-6;
    while (w.timeState().unscaledTime < end) run.runFrames(1);
}

// A picture of the frame as it is, named for the file it becomes (letters, digits, '-' and '_');
// taken only while someone watches the run (`run --pictures`).
void stepPicture(ScenarioRun& run, const yaml::Node& v) {
    // Anything but a scalar becomes an empty name, which the check below refuses with the same
    // message.
    const std::string name = v.isScalar() ? std::string(v.scalar()) : "";
    bool ok = !name.empty() && name.size() <= 64;
    for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    if (!ok) run.fail(v, "picture: expected a name of letters, digits, '-' and '_' (at most 64)");
    run.takePicture(name);
}

// Takes either a bare `Path.Operation` or a mapping with `op` and its arguments. The operation is
// looked up first, since its description says how many values are needed and of what types; the
// values are read by those types, and only then is it called, through the world's guard.
void stepCall(ScenarioRun& run, const yaml::Node& v) {
    yaml::Node target = v, arg, args;
    if (v.isMapping()) {
        for (auto [k, x] : v.entries()) {
            if (k.scalar() == "op")
                target = x;
            else if (k.scalar() == "arg")
                arg = x;
            else if (k.scalar() == "args")
                args = x;
            else
                run.fail(k, "call: unknown key \"" + std::string(k.scalar()) + "\" (expected op, arg, args)");
        }
        // `target` still being the whole mapping means that no `op` key was seen.
        if (target == v) run.fail(v, "call: expected {op: Path.Operation, arg: value}");
        if (arg.valid() && args.valid()) run.fail(args, "call: give either arg or args");
    }
    if (!target.isScalar()) run.fail(target, "call: expected Path.Operation");
    auto m = run.member(target, target.scalar(), true);
    // `args` also works for an operation of one argument, so `arg: 5` and `args: [5]` are both
    // accepted there. From two arguments on, `args` is required and its length must equal the
    // arity.
    if (m.op->arity > 1 || args.valid()) {
        // An operation of several arguments: `args: [a, b, ...]`.
        if (!args.valid() || !args.isSequence() || args.size() != m.op->arity)
            run.fail(args.valid() ? args : target, "call: " + m.op->name + " takes " +
                                                       std::to_string(m.op->arity) +
                                                       " argument(s): args: [...]");
        std::vector<platform::Value> values;
        // Each value is read by the type of the parameter at the same position, so the order in
        // the list is the order of the call.
        for (size_t i = 0; i < m.op->arity; ++i)
            values.push_back(readArgument(*m.op->params[i], args[i], run.readContext(args[i]), m.op->name));
        // Traced here and not by the main loop, so the line appears only once the arguments have
        // been accepted, and names the operation without its values.
        run.trace("call " + std::string(target.scalar()));
        run.world().guard(*m.component, m.op->name.c_str(), [&] { m.op->callWith(*m.component, values); });
        return;
    }
    platform::Value value;
    if (arg.valid()) {
        if (!m.op->arg) run.fail(arg, "call: " + m.op->name + " takes no argument");
        value = readArgument(*m.op->arg, arg, run.readContext(arg), m.op->name);
    } else if (m.op->arg) {
        // A missing argument is refused with the name of the type it needs; no default is passed
        // in its place.
        run.fail(target, "call: " + m.op->name + " takes an argument (" + m.op->arg->name + ")");
    }
    run.trace("call " + std::string(target.scalar()));
    run.world().guard(*m.component, m.op->name.c_str(), [&] { m.op->call(*m.component, value); });
}

void stepMove(ScenarioRun& run, const yaml::Node& v) {
    yaml::Node obj = v.get("object"), to = v.get("to");
    if (!v.isMapping() || !obj.isScalar() || !to.valid())
        run.fail(v, "move: expected {object: Path, to: [x, y, z]}");
    // Extra keys are refused so that a misspelt one does not go unnoticed.
    for (auto [k, x] : v.entries())
        if (k.scalar() != "object" && k.scalar() != "to")
            run.fail(k, "move: unknown key \"" + std::string(k.scalar()) + "\"");
    GameObject& o = run.object(obj, obj.scalar());
    platform::Vector3 p;
    readValue(*platform::typeDesc<platform::Vector3>(), to, &p, {}, "move.to");
    // A NaN or an infinity in any coordinate is refused before the transform is touched, so the
    // object stays where it was.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        run.fail(to, "move: the position must be finite");
    o.transform().setPosition(p);
}

void stepSet(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "set: expected {Class.static: value} or {Path.field: value}");
    for (auto [k, x] : v.entries()) {
        const std::string name(k.scalar());
        // A registered static of that full name wins over a path. Entries are applied in the order
        // written, and one that fails leaves those before it set.
        if (const platform::StaticInfo* s = platform::Registry::instance().findStatic(name)) {
            readValue(*s->type, x, s->address, run.readContext(x), name);
            continue;
        }
        auto m = run.member(k, name, false);
        readValue(*m.field->type, x, m.field->address(static_cast<platform::Object*>(m.component)),
                  run.readContext(x), name);
    }
}

// ---- expectations ---------------------------------------------------------------------------

void expectPrefs(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "prefs: expected {key: value}");
    platform::KeyValueStore& store = run.world().store();
    for (auto [k, x] : v.entries()) {
        const std::string key(k.scalar());
        const platform::KeyType type = store.typeOf(key);
        // Called only when a check fails; the type is put in the text because an int and a float
        // may print alike.
        auto seen = [&]() -> std::string {
            switch (type) {
                case platform::KeyType::None:
                    return "no such key";
                case platform::KeyType::Int:
                    return std::to_string(store.getInt(key)) + " (int)";
                case platform::KeyType::Float: {
                    std::ostringstream s;
                    s << store.getFloat(key) << " (float)";
                    return s.str();
                }
                case platform::KeyType::String:
                    return "\"" + store.getString(key) + "\" (string)";
            }
            return "?";
        };
        bool ok = false;
        if (!x.quoted() && x.asInt()) {
            // A key that does not exist is let through to the comparison too, so it matches when
            // the expected number is what getInt gives for an absent key. The float case works the
            // same way.
            ok = (type == platform::KeyType::Int || type == platform::KeyType::None) &&
                 store.getInt(key) == *x.asInt();
        } else if (!x.quoted() && x.asDouble()) {
            // A NaN or an infinity would compare as a match (or never): not an expectation.
            const double want = run.number(x, "prefs");
            // The tolerance is relative above 1 and absolute below it: 200 allows a difference of
            // 0.02, while 0.5 allows 0.0001. Stored floats have less precision than the double
            // they are compared with.
            ok = (type == platform::KeyType::Float || type == platform::KeyType::None) &&
                 std::fabs(store.getFloat(key) - want) <= 1e-4 * std::max(1.0, std::fabs(want));
        } else if (x.isScalar()) {
            // For text, an absent key matches only the empty string.
            ok = (type == platform::KeyType::String ||
                  (type == platform::KeyType::None && x.scalar().empty())) &&
                 store.viewString(key) == x.scalar();
        } else {
            run.fail(x, "prefs: expected a number or a text");
        }
        if (!ok) run.fail(k, "prefs " + key + ": expected " + ScenarioRun::text(x) + ", saw " + seen());
    }
}

// {Path: true|false} expectations: `seen` gives what holds at the path (and may fail the step).
template <class Seen>
void expectFlags(ScenarioRun& run, const yaml::Node& v, const std::string& name, Seen seen) {
    if (!v.isMapping()) run.fail(v, name + ": expected {Path: true|false}");
    for (auto [k, x] : v.entries()) {
        auto want = x.asBool();
        if (!want) run.fail(x, name + ": expected true or false");
        // `seen` is also told what is wanted, so that it can fail with a more exact message than
        // the one below.
        const bool is = seen(k, *want);
        if (is != *want)
            run.fail(k, name + " " + std::string(k.scalar()) + ": expected " + (*want ? "true" : "false") +
                            ", saw " + (is ? "true" : "false"));
    }
}

void expectActive(ScenarioRun& run, const yaml::Node& v) {
    expectFlags(run, v, "active", [&](const yaml::Node& k, bool want) {
        // A path without an object counts as not active: `Door: false` passes when there is no
        // Door, while `Door: true` fails and says that the object is missing. Use `exists` to tell
        // the two apart.
        GameObject* o = run.world().resolvePath(k.scalar());
        if (!o && want)
            run.fail(k, "active " + std::string(k.scalar()) + ": expected true, saw no such object");
        return o && o->activeInHierarchy();
    });
}

void expectField(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "field: expected {Path.field: value}");
    for (auto [k, x] : v.entries()) {
        auto m = run.member(k, k.scalar(), false);
        // address expects the component as its Object base, and the cast gives it that pointer.
        // The address is then used both to compare and to print the value.
        void* addr = m.field->address(static_cast<platform::Object*>(m.component));
        if (!valueMatches(*m.field->type, addr, x, run.readContext(x)))
            run.fail(k, "field " + std::string(k.scalar()) + ": expected " + ScenarioRun::text(x) + ", saw " +
                            formatValue(*m.field->type, addr));
    }
}

void expectStatic(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "static: expected {Class.field: value}");
    for (auto [k, x] : v.entries()) {
        // Unlike the `set` step, a name that is no registered static is refused here and not tried
        // as a path.
        const platform::StaticInfo* s = platform::Registry::instance().findStatic(k.scalar());
        if (!s) run.fail(k, "static: no registered static \"" + std::string(k.scalar()) + "\"");
        if (!valueMatches(*s->type, s->address, x, run.readContext(x)))
            run.fail(k, "static " + s->fullName + ": expected " + ScenarioRun::text(x) + ", saw " +
                            formatValue(*s->type, s->address));
    }
}

// Every listed line must have been logged since the last expectation, in the listed order.
void expectLog(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isSequence()) run.fail(v, "log: expected a list of lines");
    const auto& lines = run.recentLog();
    // `at` is kept from one wanted line to the next, which is what enforces the order. With A, B,
    // A logged, the list [B, A] is found (at goes to 2, then 3), but [B, B] is not, as nothing
    // after the first B matches. Other lines in between are skipped, and each logged line can
    // match once.
    size_t at = 0;
    for (yaml::Node want : v) {
        if (!want.isScalar()) run.fail(want, "log: expected a line of text");
        bool found = false;
        while (at < lines.size())
            if (lines[at++] == want.scalar()) {
                found = true;
                break;
            }
        if (!found) {
            std::string seen;
            for (const auto& l : lines) seen += "\n    " + l;
            run.fail(want, "log: expected the line \"" + std::string(want.scalar()) + "\"" +
                               (lines.empty() ? ", saw no lines" : ", saw:" + seen));
        }
    }
}

// None of the listed lines may have been logged since the last expectation.
void expectNoLog(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isSequence()) run.fail(v, "nolog: expected a list of lines");
    for (yaml::Node bad : v)
        for (const auto& l : run.recentLog())
            if (l == bad.scalar()) run.fail(bad, "nolog: the line \"" + l + "\" was logged");
}

// {Line: N}: the line was logged exactly N times since the last expectation.
void expectLogCount(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isMapping()) run.fail(v, "logCount: expected {line: count}");
    for (auto [k, x] : v.entries()) {
        auto want = x.asInt();
        if (!want || *want < 0) run.fail(x, "logCount: expected a count of 0 or more");
        const std::string line(k.scalar());
        int64_t seen = 0;
        // The comparison adds 1 for a match and 0 otherwise. A count of 0 makes the same demand as
        // `nolog`.
        for (const auto& l : run.recentLog()) seen += l == line;
        if (seen != *want)
            run.fail(k, "logCount \"" + line + "\": expected " + std::to_string(*want) + ", saw " +
                            std::to_string(seen));
    }
}

// {Path: true|false}: whether an object is at the path (active or not).
void expectExists(ScenarioRun& run, const yaml::Node& v) {
    expectFlags(run, v, "exists",
                [&](const yaml::Node& k, bool) { return run.world().resolvePath(k.scalar()) != nullptr; });
}

// {Path: true|false}: whether the object's audio source is playing its clip right now.
void expectPlaying(ScenarioRun& run, const yaml::Node& v) {
    expectFlags(run, v, "playing", [&](const yaml::Node& k, bool) {
        // run.object fails when nothing is at the path, so even `false` needs an object, and one
        // with an AudioSource.
        GameObject& o = run.object(k, k.scalar());
        auto* source = o.getComponent<platform::AudioSource>();
        if (!source) run.fail(k, "playing: " + o.path() + " has no AudioSource");
        return source->isPlaying();
    });
}

void expectScene(ScenarioRun& run, const yaml::Node& v) {
    if (!v.isScalar()) run.fail(v, "scene: expected a scene name");
    World& w = run.world();
    const std::string want(v.scalar());
    auto wantIndex = w.content().indexOf(want);
    // Passes on an equal name, or when the content maps the wanted text to the index of the active
    // scene, so another form of the name that indexOf accepts is fine too.
    const bool ok = w.activeSceneName() == want || (wantIndex && *wantIndex == w.activeSceneIndex());
    if (!ok) run.fail(v, "scene: expected " + want + ", saw " + w.activeSceneName());
}

void expectTimeScale(ScenarioRun& run, const yaml::Node& v) {
    const float want = run.number(v, "timeScale");
    const float seen = run.world().timeState().timeScale;
    // Allows for float rounding: the margin is about 0.00001 at a scale of 1 and shrinks to
    // 0.0000001 at 0, so a nearly stopped clock does not pass for a stopped one.
    if (std::fabs(seen - want) > 1e-7f + 1e-5f * std::fabs(want)) {
        std::ostringstream s;
        s << "timeScale: expected " << ScenarioRun::text(v) << ", saw " << seen;
        run.fail(v, s.str());
    }
}

// Holds the built-in steps and those added later by addStep. `expect` is not among them: the main
// loop handles it before it looks here, so a step registered under that name would not be reached.
std::map<std::string, ScenarioRunner::Step>& stepTable() {
    static std::map<std::string, ScenarioRunner::Step> t = {
        {"frames", stepFrames},   {"seconds", stepSeconds},
        {"call", stepCall},       {"move", stepMove},
        {"set", stepSet},         {"prefs", stepPrefs},
        {"destroy", stepDestroy}, {"timeScale", stepTimeScale},
        {"screen", stepScreen},   {"picture", stepPicture},
    };
    return t;
}

// Some names, such as `prefs` and `timeScale`, are in both tables: as a step they change the
// world, under `expect` they check it.
std::map<std::string, ScenarioRunner::Expectation>& expectTable() {
    static std::map<std::string, ScenarioRunner::Expectation> t = {
        {"prefs", expectPrefs},       {"active", expectActive},
        {"field", expectField},       {"static", expectStatic},
        {"log", expectLog},           {"nolog", expectNoLog},
        {"scene", expectScene},       {"timeScale", expectTimeScale},
        {"logCount", expectLogCount}, {"exists", expectExists},
        {"playing", expectPlaying},
    };
    return t;
}

}  // namespace

// ---- ScenarioRun ----------------------------------------------------------------------------

void ScenarioRun::fail(const yaml::Node& node, const std::string& message) const {
    // The message starts with the node's place and then the step, as in `a.yaml:12:5: step 3
    // (call): ...`. It throws, so callers go on as if the check held and need no return after it.
    const yaml::Mark m = node.mark();
    throw ScenarioFailure(file_ + ":" + std::to_string(m.line) + ":" + std::to_string(m.column) + ": step " +
                          std::to_string(stepIndex_) + " (" + stepName_ + "): " + message);
}

void ScenarioRun::trace(const std::string& line) {
    std::ostringstream s;
    // The number in brackets is the world's frame count, 0 while there is no world yet. echoWorld_
    // gets the line without that number, since it is handed the world itself.
    s << "[" << (world_ ? world_->timeState().frameCount : 0) << "] " << line;
    if (traceOut_) traceOut_->push_back(s.str());
    if (echo_) echo_(s.str());
    if (echoWorld_ && world_) echoWorld_(*world_, line);
}

void ScenarioRun::runFrames(int n) {
    for (int i = 0; i < n; ++i) runFrame(frameTime_);
}

void ScenarioRun::runFrame(float dt) {
    // A budget of 0 means no limit. With a budget of 100, the call that finds 100 frames already
    // run throws before the world moves on. This is what ends a scenario whose steps would run for
    // too long.
    if (frameBudget_ && framesRun_ >= frameBudget_)
        throw ScenarioFailure(file_ + ": step " + std::to_string(stepIndex_) + " (" + stepName_ +
                              "): the scenario ran past its budget of " + std::to_string(frameBudget_) +
                              " frames");
    ++framesRun_;
    world_->frame(dt);
    // The observer is told after the frame, so it sees the state the frame left behind.
    if (observer_) observer_->frame(*world_);
}

// Fails the step when nothing is there, so callers can use the reference without a check. To test
// whether an object exists, call resolvePath instead.
GameObject& ScenarioRun::object(const yaml::Node& at, std::string_view path) {
    GameObject* o = world_->resolvePath(path);
    if (!o) fail(at, "no object at path \"" + std::string(path) + "\"");
    return *o;
}

// Finds the component that has an operation (wantOp) or a field of the given name. Two forms are
// tried in turn: `Object/Path.member` takes the first component that has the member, and
// `Object/Path/Type.member` names the component's type, for when several components share a member
// name. In the result just op or field is set, whichever was asked for.
ScenarioRun::Member ScenarioRun::member(const yaml::Node& at, std::string_view textView, bool wantOp) {
    const std::string full(textView);
    // The last dot splits the text, so the path may contain dots: `a.b.c` gives path `a.b` and
    // member `c`. A text without a dot, or with nothing before or after it, is refused.
    const size_t dot = full.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == full.size())
        fail(at, "expected Path.member, got \"" + full + "\"");
    const std::string path = full.substr(0, dot), name = full.substr(dot + 1);
    auto lookIn = [&](Component* c) -> Member {
        Member m;
        m.component = c;
        if (wantOp)
            m.op = c->type().op(name);
        else
            m.field = c->type().field(name);
        return m;
    };
    // An object at the full path that lacks the member does not end the search, since the last
    // segment may still be a component type of its parent.
    if (GameObject* o = world_->resolvePath(path)) {
        for (Component* c : o->components())
            if (Member m = lookIn(c); m.op || m.field) return m;
    }
    // "Path/Type.member": the last segment is a component type of the object at Path.
    const size_t slash = path.rfind('/');
    // A path without a slash has no object part, so `Health.reset` is tried as an object named
    // Health and not as a type.
    const std::string objPath = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string typeName = slash == std::string::npos ? path : path.substr(slash + 1);
    GameObject* o = objPath.empty() ? nullptr : world_->resolvePath(objPath);
    if (o) {
        for (Component* c : o->components())
            if (c->typeName() == typeName) {
                if (Member m = lookIn(c); m.op || m.field) return m;
                fail(at, typeName + " has no " + (wantOp ? "operation" : "field") + " \"" + name + "\"");
            }
    }
    // The first message is for a path where neither form found an object; the one after it is for
    // an object that was found but has no such member.
    if (!world_->resolvePath(path) && !o) fail(at, "no object at path \"" + path + "\"");
    fail(at, "no component at \"" + path + "\" has " + (wantOp ? "an operation" : "a field") + " \"" + name +
                 "\"");
}

std::string ScenarioRun::text(const yaml::Node& n) {
    return n.isScalar() ? std::string(n.scalar()) : yaml::toString(n);
}

float ScenarioRun::number(const yaml::Node& n, const char* what) const {
    auto d = n.isScalar() && !n.quoted() ? n.asDouble() : std::nullopt;
    // Finiteness is tested after the cast to float: 1e39 is finite as a double but too large for a
    // float, and is refused. A quoted number is refused as well, being text.
    if (!d || !std::isfinite(static_cast<float>(*d)))
        fail(n, std::string(what) + ": expected a finite number, got " + ScenarioRun::text(n));
    return static_cast<float>(*d);
}

bool ScenarioRun::boolean(const yaml::Node& n, const char* what) const {
    auto b = n.asBool();
    if (!b) fail(n, std::string(what) + ": expected true or false, got " + text(n));
    return *b;
}

std::vector<std::string> ScenarioRun::names(const yaml::Node& n, const char* what) const {
    if (!n.isSequence()) fail(n, std::string(what) + ": expected a list");
    std::vector<std::string> out;
    for (yaml::Node item : n) {
        if (!item.isScalar()) fail(item, std::string(what) + ": expected a list of names");
        out.emplace_back(item.scalar());
    }
    return out;
}

void ScenarioRun::expectNames(const yaml::Node& n, const char* what,
                              const std::vector<std::string>& seen) const {
    const auto want = names(n, what);
    // Vectors are compared item by item, so order and repeats count: [a, b] does not match [b, a].
    if (want != seen) fail(n, std::string(what) + ": expected " + listText(want) + ", saw " + listText(seen));
}

std::string ScenarioRun::listText(const std::vector<std::string>& items) {
    std::string s = "[";
    for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
    return s + "]";
}

// Gives the value reader the means to turn names into references to the running world. Both
// functions hold `this`, so the context must not outlive the run. The node passed in is not used;
// the functions fail at the node they are called with.
ReadContext ScenarioRun::readContext(const yaml::Node&) {
    ReadContext ctx;
    ctx.ref = [this](const yaml::Node& n, const platform::TypeDesc& d) -> platform::Object* {
        if (d.refTarget == platform::RefTarget::Asset) {
            platform::Asset* a = nullptr;
            try {
                a = world_->content().findAsset(n.scalar(), d.accepts);
            } catch (const ModelRefused& e) {
                n.fail(e.what());
            }
            if (!a) n.fail("no asset \"" + std::string(n.scalar()) + "\"");
            return a;
        }
        GameObject* o = world_->resolvePath(n.scalar());
        if (!o) n.fail("no object at path \"" + std::string(n.scalar()) + "\"");
        if (d.refTarget == platform::RefTarget::GameObject) return o;
        // For a reference to a component, the transform is tried first and then the others in the
        // object's order, so the first one the type accepts is taken.
        if (d.accepts(&o->transform())) return &o->transform();
        for (Component* c : o->components())
            if (d.accepts(c)) return c;
        n.fail("the object at \"" + std::string(n.scalar()) + "\" has no " + d.name);
    };
    ctx.templ = [this](const yaml::Node& n) -> platform::Template {
        // Looked up by name in the current world, so after a scene change the same name may find
        // another template or none.
        const platform::Template* t = world_->findTemplate(n.scalar());
        if (!t) n.fail("no template \"" + std::string(n.scalar()) + "\" in the running scene");
        return *t;
    };
    return ctx;
}

// ---- ScenarioRunner -------------------------------------------------------------------------

void ScenarioRunner::addStep(const std::string& name, Step step) {
    // Assignment replaces an entry of the same name, built-in ones included. addExpectation does
    // the same.
    stepTable()[name] = std::move(step);
}
void ScenarioRunner::addExpectation(const std::string& name, Expectation e) {
    expectTable()[name] = std::move(e);
}
void ScenarioRunner::addExpectHook(ExpectHook hook) {
    // Hooks are appended and have no name, so registering one twice makes it run twice after every
    // `expect`.
    expectHooks().push_back(std::move(hook));
}

std::vector<std::string> ScenarioRunner::steps() {
    // Brings in the steps of the services before listing, so they are in the answer. It is called
    // here and at every run, so it has to bear repeated calls. The map gives the names in sorted
    // order.
    registerServiceScenarios();
    std::vector<std::string> out;
    for (auto& [k, v] : stepTable()) out.push_back(k);
    return out;
}
std::vector<std::string> ScenarioRunner::expectations() {
    registerServiceScenarios();
    std::vector<std::string> out;
    for (auto& [k, v] : expectTable()) out.push_back(k);
    return out;
}

ScenarioResult ScenarioRunner::run(const std::string& path, const Options& options) {
    registerServiceScenarios();
    std::error_code dirEc;
    // A folder stands for the `replay.yaml` in it. The error_code form does not throw, so a path
    // that cannot be read goes on to the parser, inside the try, and ends as a failure in the
    // result.
    if (fs::is_directory(path, dirEc))
        return ScenarioRunner::run((fs::path(path) / "replay.yaml").string(), options);
    ScenarioResult result;
    ScenarioRun run;
    run.file_ = path;
    run.traceOut_ = &result.trace;
    run.echo_ = options.echo;
    run.echoWorld_ = options.echoWorld;
    run.observer_ = options.observer;
    platform::Log::clear();
    // Stays -1 until the sink is added, so that a failure before that leaves nothing to remove at
    // the end.
    int sink = -1;
    try {
        yaml::Document doc = yaml::parseFile(path);
        const yaml::Node top = doc.root();
        if (!top.isMapping()) top.fail("a scenario is a mapping with a start and `steps:`");
        // A key that is absent leaves its node invalid, which is how the code below tells that a
        // setting was not given.
        yaml::Node scene, file, prefs, seed, frame, steps, content, loadFrames, paths, replay;
        for (auto [k, v] : top.entries()) {
            const std::string_view key = k.scalar();
            if (key == "scene")
                scene = v;
            else if (key == "file")
                file = v;
            else if (key == "prefs")
                prefs = v;
            else if (key == "seed")
                seed = v;
            else if (key == "frame")
                frame = v;
            else if (key == "steps")
                steps = v;
            else if (key == "content")
                content = v;
            else if (key == "loadFrames")
                loadFrames = v;
            else if (key == "paths")
                paths = v;
            else if (key == "replay")
                replay = v;
            else if (key == "description")
                continue;
            else
                k.fail("unknown scenario key \"" + std::string(key) + "\"");
        }
        // The two being equal catches both mistakes at once: neither key given, and both given.
        if (scene.valid() == file.valid())
            top.fail("a scenario starts from `scene:` (a scene of the list) or `file:`");

        // The scenario's own `content:` wins over the folder in the options, and that one over the
        // default.
        std::string root = options.contentRoot.empty() ? Content::defaultRoot() : options.contentRoot;
        if (content.valid()) {
            if (!content.isScalar()) content.fail("content: expected a folder");
            root = std::string(content.scalar());
        }
        // The log is read from here on, so what the save says while it opens (a salvage, a file
        // moved aside, a save it cannot use) is in the trace and in the first `expect`.
        sink = platform::Log::addSink([&run](std::string_view line) {
            // The same line goes to two places: recentLog_, which the log expectations read and
            // each passed `expect` empties, and the trace, which keeps it to the end.
            run.recentLog_.emplace_back(line);
            run.trace("log: " + std::string(line));
        });
        WorldOptions wo;
        wo.content = Content::load(root);
        if (options.savePath.empty()) {
            wo.store = std::make_unique<MemoryStore>();
        } else {
            // A real save: what a player's file holds (start prefs are written into it).
            wo.store = SqliteStore::open(options.savePath);
        }
        if (seed.valid()) {
            auto s = seed.asInt();
            if (!s || *s < 0) seed.fail("seed: expected a whole number of 0 or more");
            wo.seed = static_cast<uint64_t>(*s);
        }
        if (frame.valid()) {
            auto f = frame.asDouble();
            // Written as a negated range so that a NaN, for which each comparison is false, is
            // refused too. 1/60 passes, 0.5 does not.
            if (!f || !(*f > 0 && *f <= 1.0 / 3.0))
                frame.fail("frame: expected a frame time above 0 and at most 1/3 s");
            run.frameTime_ = static_cast<float>(*f);
        }
        // `prefs:` with nothing after it is a null and counts as no prefs. They are written before
        // the world is built, so the scene's first code already reads them.
        if (prefs.valid() && !prefs.isNullScalar()) writePrefs(*wo.store, prefs);
        int backgroundLoadFrames = 3;
        if (loadFrames.valid()) {
            auto n = loadFrames.asInt();
            if (!n || *n < 2 || *n > 100000) loadFrames.fail("loadFrames: expected 2 to 100000 frames");
            backgroundLoadFrames = static_cast<int>(*n);
        }
        if (replay.valid()) {
            // Opened before the world is built, because the world takes its input source when it
            // is constructed.
            run.replay_ = openReplayInput(replay, path, root, options.force);
            wo.input = run.replay_->input();
        }
        if (!steps.isSequence()) top.fail("steps: expected a list of steps");
        putAliases(doc, steps, readAliases(paths));

        std::unique_ptr<ReplayRecorder> recorder;
        if (!options.record.empty()) {
            if (run.replay_) top.fail("a replay is not recorded again (run it without --record)");
            recorder = std::make_unique<ReplayRecorder>(ReplayRecorder::Options{wo.seed, root, 1.0});
            auto scripted = std::make_unique<ScriptedInput>();
            // The plain pointer is taken before the move below empties `scripted`. The world gets
            // both: the scripted input that steps can drive, and the recorder's tap around it to
            // read from.
            wo.scriptedInput = scripted.get();
            wo.input = recorder->tap(std::move(scripted));
        }
        run.world_ = std::make_unique<World>(std::move(wo));
        // The world takes the recorder over, and run.recorder_ only refers to it, so it is usable
        // as long as the world is.
        if (recorder) run.recorder_ = &run.world_->install(std::move(recorder));
        run.world_->setBackgroundLoadFrames(backgroundLoadFrames);
        run.frameBudget_ = options.frameBudget;
        if (options.setup) options.setup(*run.world_);
        // The recorded start is applied before the scene loads, so that code run by the load
        // begins from it. options.setup comes first, so where both set the same thing the recorded
        // value stands.
        if (run.replay_) run.replay_->applyStart(*run.world_);
        // Failures while the scene loads are reported under this name, as no step of the list has
        // begun.
        run.stepName_ = "start";
        std::optional<std::string> err;
        if (scene.valid()) {
            run.trace("start scene " + ScenarioRun::text(scene));
            err = run.world_->loadSceneNow(ScenarioRun::text(scene));
        } else {
            std::string f = ScenarioRun::text(file);
            // Looked up without throwing: a name the system cannot take (too long, say) is
            // refused by the load below, at the `file:` line.
            std::error_code ec;
            if (!fs::exists(f, ec)) {
                // A file not found as written is looked for beside the scenario: in
                // `tests/a.yaml`, `file: room.x` becomes `tests/room.x`. If that is missing too,
                // the name stays as written for the load to refuse.
                const fs::path beside = fs::path(path).parent_path() / f;
                if (fs::exists(beside, ec)) f = beside.string();
            }
            // The trace shows the name as written, so it does not depend on which folder the file
            // was found in, while the recorder gets the absolute path.
            run.trace("start file " + ScenarioRun::text(file));
            if (run.recorder_) run.recorder_->loadingFile(fs::absolute(f).string());
            err = run.world_->loadSceneFile(f);
        }
        if (err) run.fail(scene.valid() ? scene : file, "the scene did not load: " + *err);
        if (run.recorder_) run.recorder_->start();

        for (yaml::Node step : steps) {
            // Counted before the step is looked at, so a failure inside it carries its own number.
            ++run.stepIndex_;
            if (!step.isMapping() || step.size() != 1)
                step.fail("a step is a mapping with one key (frames, expect, ...)");
            auto [k, v] = *step.entries().begin();
            run.stepName_ = std::string(k.scalar());
            if (run.stepName_ == "expect") {
                if (!v.isMapping()) run.fail(v, "expect: expected a mapping of expectations");
                run.trace("expect");
                // Told before the checks, so the observer sees the world at this point even when
                // one of them throws.
                if (run.observer_)
                    run.observer_->expectation(*run.world_, path + ":" + std::to_string(v.mark().line));
                for (auto [ek, ev] : v.entries()) {
                    auto it = expectTable().find(std::string(ek.scalar()));
                    if (it == expectTable().end())
                        run.fail(ek, "unknown expectation \"" + std::string(ek.scalar()) + "\"");
                    it->second(run, ev);
                }
                // Cleared only after all checks of this `expect`, so each of them sees the same
                // lines. Hooks run after the clearing, so what they log counts towards the next
                // `expect`.
                run.recentLog_.clear();
                for (auto& hook : expectHooks()) hook(run);
                continue;
            }
            auto it = stepTable().find(run.stepName_);
            if (it == stepTable().end()) run.fail(k, "unknown step \"" + run.stepName_ + "\"");
            // `call` writes its own trace line once its arguments are read; tracing it here too
            // would show it twice.
            if (run.stepName_ != "call") run.trace(run.stepName_ + " " + ScenarioRun::text(v));
            it->second(run, v);
        }
        // Reached only when every step has returned without throwing.
        result.passed = true;
    } catch (const ScenarioFailure& e) {
        result.failure = e.what();
    } catch (const yaml::Error& e) {
        result.failure = e.what();
    } catch (const std::exception& e) {
        // An exception from elsewhere does not know the scenario, so its path is put in front, as
        // fail does for its own messages.
        result.failure = path + ": " + e.what();
    }
    // The recording is saved after a failure as well, so a failed run can be replayed. An error
    // while saving turns a pass into a failure, but does not replace the message of a scenario
    // that had already failed.
    if (run.recorder_ && run.world_) {
        const std::string err = run.recorder_->save(*run.world_, options.record);
        if (!err.empty() && result.passed) {
            result.passed = false;
            result.failure = options.record + ": " + err;
        }
    }
    if (run.observer_ && run.world_) {
        // A watcher that fails itself (a picture that cannot be written) says so in the result;
        // it never turns a pass into a failure of the scenario's own.
        try {
            // failure comes before finished, so an observer has the reason in hand when it is told
            // that the run is over.
            if (!result.passed) run.observer_->failure(*run.world_, result.failure);
            run.observer_->finished(*run.world_, result.passed);
        } catch (const std::exception& e) {
            platform::log(std::string("pictures: ") + e.what());
        }
    }
    // The sink holds a reference to the local `run`, so it must go before this function returns; a
    // line logged later would reach a destroyed object.
    if (sink >= 0) platform::Log::removeSink(sink);
    return result;
}

}  // namespace engine
