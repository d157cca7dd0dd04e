/*
 * Turns the YAML description of an animator controller into a form where layers, states,
 * parameters and transitions refer to each other by index instead of by name.
 * loadAnimatorController checks the name, finds the file and hands its document to
 * compileAnimatorController, along with a function that looks models up in the content. The
 * top-level keys are read before any layer, so parameters and model are known by then; inside a
 * layer, the states are read before the default and the transitions that name them. The small
 * readers at the top check each value as they convert it and report errors through the node
 * concerned.
 */
#include "engine/anim/ControllerLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/Content.h"
#include "platform/render/Model.h"

namespace engine {

namespace fs = std::filesystem;
using platform::AnimatorController;
using Controller = platform::AnimatorController;

namespace {

// Parameter values, defaults and transition conditions are packed into 64-bit masks, one bit per
// parameter, so this cannot grow without widening those masks.
constexpr size_t kMaxParameters = 64;
// In seconds. The message in readState spells the number out, so change both together.
constexpr double kMinLoopLength = 0.01;
// Reserved word for `from`. readState refuses it as a state name, so it cannot be ambiguous there.
constexpr const char* kAny = "any";

std::string quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// A node as a message shows it: a scalar as written, anything else in flow style.
std::string shown(const yaml::Node& n) {
    return n.isScalar() ? std::string(n.scalar()) : yaml::toString(n);
}

[[noreturn]] void unknownKey(const yaml::Node& key, const char* where, const char* expected) {
    key.fail(std::string(where) + ": unknown key " + quote(key.scalar()) + " (expected " + expected + ")");
}

// A quoted number counts as text and is refused. The finite test is made on the value as a float,
// because several callers narrow the result: 1e39 is finite as a double but not as a float, so it
// fails here.
double number(const yaml::Node& n, const std::string& what) {
    auto d = n.isScalar() && !n.quoted() ? n.asDouble() : std::nullopt;
    if (!d) n.fail(what + ": expected a number, got " + shown(n));
    if (!std::isfinite(static_cast<float>(*d))) n.fail(what + ": expected a finite number, got " + shown(n));
    return *d;
}

// Both ends are allowed. NaN would slip through the two comparisons, but number() has already
// refused it.
double numberIn(const yaml::Node& n, const std::string& what, double lo, double hi) {
    const double d = number(n, what);
    if (d < lo || d > hi) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g to %g", lo, hi);
        n.fail(what + ": expected " + buf + ", got " + shown(n));
    }
    return d;
}

bool boolean(const yaml::Node& n, const std::string& what) {
    auto b = n.isScalar() && !n.quoted() ? n.asBool() : std::nullopt;
    if (!b) n.fail(what + ": expected true or false, got " + shown(n));
    return *b;
}

// Quoted or not, any non-empty scalar except null will do, so a plain 12 is accepted as the name
// "12".
std::string name(const yaml::Node& n, const std::string& what) {
    if (!n.isScalar() || n.isNullScalar() || n.scalar().empty())
        n.fail(what + ": expected a name, got " + shown(n));
    return std::string(n.scalar());
}

// The type follows from how the value is written. Unquoted, it is tried as a boolean, then an
// integer, then a floating-point number, and is text if none fits: 5 gives an integer, 5.5 a
// double, and a quoted "5" stays text. Integers must be tried before doubles, or 5 could lose its
// integer type.
platform::Value argument(const yaml::Node& n) {
    if (!n.isScalar() || n.isNullScalar()) n.fail("arg: expected a number, true/false or a text");
    if (!n.quoted()) {
        if (auto b = n.asBool()) return platform::Value(*b);
        if (auto i = n.asInt()) return platform::Value(static_cast<int64_t>(*i));
        if (auto d = n.asDouble()) {
            // Tested as a double, unlike in number(), because the value is kept as one.
            if (!std::isfinite(*d)) n.fail("arg: expected a finite number");
            return platform::Value(*d);
        }
    }
    return platform::Value(std::string(n.scalar()));
}

// The parts of a layer read in a first pass, so transitions can name states listed after them.
struct LayerNodes {
    yaml::Node node;
    // Names a state, so it is resolved only when all states of the layer are known; it stays
    // invalid when the key is missing.
    yaml::Node defaultState;
    yaml::Node transitions;
    std::vector<yaml::Node> stateEvents;  // per state, the `events` node (may be missing)
};

// A state naming a clip of the controller's model takes its length (unless given) and, when the
// clip carries the body along, its root-motion speed (unless given) from the clip.
void takeClip(const yaml::Node& n, Controller::State& s, Controller& c, bool hasLength, bool hasRootMotion) {
    // Runs after every key of the state was read, since the flags say whether the file gave its
    // own length or speed. Those win even when they are 0, because presence is what counts, not
    // the value.
    if (c.model.empty()) n.fail("clip: the controller names no `model:` to take clips from");
    if (!c.modelData) n.fail("clip: the model " + quote(c.model) + " is not loaded");
    const platform::Model& m = *c.modelData;
    s.clipIndex = m.findClip(s.clip);
    if (s.clipIndex < 0) {
        std::string names;
        for (const auto& clip : m.clips) names += (names.empty() ? "" : ", ") + clip.name;
        n.fail("clip: no clip " + quote(s.clip) + " in model " + quote(c.model) + " (it has " +
               (names.empty() ? "none" : names) + ")");
    }
    const platform::ModelClip& clip = m.clips[static_cast<size_t>(s.clipIndex)];
    if (!hasLength) s.length = clip.duration;
    // The speed is the average over the clip: a root that travels 3 units in 2 seconds gives 1.5
    // units per second. The duration test keeps the division from dividing by zero.
    if (!hasRootMotion && clip.rootNode >= 0 && clip.duration > 0.0f) {
        s.rootMotion = clip.rootDistance / clip.duration;
        c.usesRootMotion = c.usesRootMotion || s.rootMotion != 0.0f;
    }
}

// Fills `s` from the keys in whatever order they are written. The `events` node is only handed
// back, because event times are checked against the final length, which may come from a clip named
// further down.
void readState(const yaml::Node& n, Controller::State& s, yaml::Node& events, Controller& c) {
    if (!n.isMapping()) n.fail("states: expected {name, clip, length, loop, rootMotion, fade, events}");
    yaml::Node nameNode = n.get("name");
    if (!nameNode.valid()) n.fail("state: needs a name");
    yaml::Node clipNode;
    for (auto [k, v] : n.entries()) {
        const std::string_view key = k.scalar();
        if (key == "name") {
            s.name = name(v, "state name");
            if (s.name == kAny) v.fail("state name: \"any\" stands for every state and cannot name one");
        } else if (key == "length") {
            s.length = numberIn(v, "length", 0.0, 1e6);
        } else if (key == "loop") {
            s.loop = boolean(v, "loop");
        } else if (key == "rootMotion") {
            s.rootMotion = static_cast<float>(numberIn(v, "rootMotion", -1000.0, 1000.0));
            // Collected over all states of the controller: one state with root motion sets it, and
            // a later state with 0 does not clear it.
            c.usesRootMotion = c.usesRootMotion || s.rootMotion != 0.0f;
        } else if (key == "fade") {
            if (!v.isMapping() || !v.get("to").valid()) v.fail("fade: expected {from: alpha, to: alpha}");
            // With only `to` given, as in {to: 1}, the flag is set and fadeFrom is left untouched;
            // `to` itself is required.
            s.fadeFromEntry = !v.get("from").valid();
            for (auto [fk, fv] : v.entries()) {
                if (fk.scalar() == "from")
                    s.fadeFrom = static_cast<float>(numberIn(fv, "fade.from", 0.0, 1.0));
                else if (fk.scalar() == "to")
                    s.fadeTo = static_cast<float>(numberIn(fv, "fade.to", 0.0, 1.0));
                else
                    unknownKey(fk, "fade", "from, to");
            }
            s.fades = true;
            c.usesFades = true;
        } else if (key == "clip") {
            s.clip = name(v, "clip");
            clipNode = v;
        } else if (key == "events") {
            events = v;
        } else {
            unknownKey(k, "state", "name, clip, length, loop, rootMotion, fade, events");
        }
    }
    // Left until after the loop so that `clip` may stand before or after `length` and
    // `rootMotion`.
    if (clipNode.valid()) takeClip(clipNode, s, c, n.get("length").valid(), n.get("rootMotion").valid());
    // Has to follow takeClip, as the length may have come from the clip. Without a minimum, a
    // looping state of length 0 would have no end to the loops passed in a single step.
    if (s.loop && s.length < kMinLoopLength) {
        // Points the error at the written length if there is one, otherwise at the whole state,
        // since the short length then was not written here.
        yaml::Node at = n.get("length").valid() ? n.get("length") : n;
        at.fail("state " + quote(s.name) + ": a looping state needs a length of at least 0.01 s");
    }
}

// Needs the final s.length. An event may sit exactly at the start or the end: with a length of 2,
// time 2 is accepted and 2.1 fails.
void readEvents(const yaml::Node& list, Controller::State& s) {
    if (!list.isSequence()) list.fail("events: expected a list of {time, op, arg}");
    for (yaml::Node e : list) {
        if (!e.isMapping() || !e.get("time").valid() || !e.get("op").valid())
            e.fail("event: expected {time: seconds, op: Operation, arg: value}");
        Controller::Event ev;
        for (auto [k, v] : e.entries()) {
            const std::string_view key = k.scalar();
            if (key == "time")
                ev.time = numberIn(v, "event time (state " + quote(s.name) + ")", 0.0, s.length);
            else if (key == "op")
                ev.op = name(v, "event op");
            else if (key == "arg")
                ev.arg = argument(v);
            else
                unknownKey(k, "event", "time, op, arg");
        }
        s.events.push_back(std::move(ev));
    }
    // The stable sort keeps events of equal time in file order, so times 0.5, 0.2, 0.5 become 0.2,
    // then the first 0.5, then the second.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const Controller::Event& a, const Controller::Event& b) { return a.time < b.time; });
}

// `when: {param: bool}` into a mask and value.
void readConditions(const yaml::Node& n, const Controller& c, Controller::Transition& t) {
    // `mask` marks the parameters the transition looks at and `value` the state each must have.
    // With parameters A, B, C in that order, {A: true, C: false} gives mask 5 (bits 0 and 2) and
    // value 1 (bit 0 only). A bit in `value` is therefore also set in `mask`, and B, being in
    // neither, does not matter.
    if (!n.isMapping()) n.fail("when: expected {parameter: true|false}");
    for (auto [k, v] : n.entries()) {
        const int p = c.parameterIndex(k.scalar());
        if (p < 0) k.fail("when: no parameter " + quote(k.scalar()) + " in this controller");
        // The one must be 64 bits wide: shifting a plain int this way would be undefined for the
        // higher parameters. The limit on parameters keeps p at 63 or less.
        const uint64_t bit = uint64_t{1} << p;
        t.mask |= bit;
        if (boolean(v, "when." + std::string(k.scalar()))) t.value |= bit;
    }
}

// Finds a state on this layer only, so a transition cannot lead to another layer. The result is a
// valid index into layer.states; an unknown name ends in an error, not in -1.
int stateOf(const Controller::Layer& layer, const yaml::Node& n, const char* what) {
    const std::string s = name(n, what);
    const int i = layer.stateIndex(s);
    if (i < 0) n.fail(std::string(what) + ": no state " + quote(s) + " on layer " + quote(layer.name));
    return i;
}

// Every state of the layer must be in place before this runs. An entry with several sources is
// expanded into one transition per source, so [A, B] to C adds two, next to each other and in the
// order listed.
void readTransitions(const yaml::Node& list, Controller::Layer& layer, const Controller& c) {
    if (!list.isSequence()) list.fail("transitions: expected a list of {from, to, when, exitTime, duration}");
    for (yaml::Node tn : list) {
        if (!tn.isMapping()) tn.fail("transition: expected {from, to, when, exitTime, duration}");
        yaml::Node from = tn.get("from"), to = tn.get("to");
        if (!from.valid()) tn.fail("transition: needs `from` (a state, a list of states, or any)");
        if (!to.valid()) tn.fail("transition: needs `to`");
        Controller::Transition t;
        for (auto [k, v] : tn.entries()) {
            const std::string_view key = k.scalar();
            // The empty branch keeps these two keys from being reported as unknown.
            if (key == "from" || key == "to") {
                // read below, once every key was checked
            } else if (key == "when") {
                readConditions(v, c, t);
            } else if (key == "exitTime") {
                t.exitTime = numberIn(v, "exitTime", 0.0, 1e6);
            } else if (key == "duration") {
                t.duration = numberIn(v, "duration", 0.0, 1e6);
            } else {
                unknownKey(k, "transition", "from, to, when, exitTime, duration");
            }
        }
        t.to = stateOf(layer, to, "to");
        std::vector<int> sources;
        // Only the bare word outside a list means every state, stored as -1. Quoted or inside a
        // list it goes through stateOf, which fails because no state can have that name.
        if (from.isScalar() && !from.quoted() && from.scalar() == kAny) {
            sources.push_back(-1);
        } else if (from.isSequence()) {
            if (from.empty()) from.fail("from: expected at least one state");
            for (yaml::Node f : from) {
                const int s = stateOf(layer, f, "from");
                // A repeated source would add the same transition twice.
                if (std::find(sources.begin(), sources.end(), s) != sources.end())
                    f.fail("from: " + quote(f.scalar()) + " is listed twice");
                sources.push_back(s);
            }
        } else {
            sources.push_back(stateOf(layer, from, "from"));
        }
        for (int s : sources) {
            // A source of -1 never equals t.to, so this test concerns only states named as their
            // own target.
            if (s == t.to) {
                const auto& st = layer.states[static_cast<size_t>(s)];
                // exitTime is a fraction of the state's length: 0.5 of a 2 second state is 1
                // second in, which passes. An exit time of 0, or a state of length 0, gives 0 and
                // is refused, since a state could then re-enter itself without any time passing.
                if (t.exitTime < 0 || t.exitTime * st.length <= 0.0)
                    tn.fail("transition: from " + quote(st.name) +
                            " to itself needs an exit time after the start of the state");
            }
            Controller::Transition copy = t;
            copy.from = s;
            layer.transitions.push_back(copy);
        }
    }
}

}  // namespace

// The result belongs to the caller. If an error is thrown on the way, the half-built controller is
// freed with its unique_ptr, so nobody gets a partial one.
std::unique_ptr<AnimatorController> compileAnimatorController(const yaml::Document& doc, std::string ctrlName,
                                                              const ModelFinder& models) {
    auto c = std::make_unique<AnimatorController>();
    c->name = std::move(ctrlName);
    c->file = doc.fileName();
    const yaml::Node top = doc.root();
    if (!top.isMapping()) top.fail("an animator controller is a mapping with time, parameters and layers");

    // Only remembered in the loop below. Layers need the parameters and the model, which the file
    // may list after them.
    yaml::Node layersNode;
    for (auto [k, v] : top.entries()) {
        const std::string_view key = k.scalar();
        if (key == "time") {
            if (!v.isScalar() || (v.scalar() != "game" && v.scalar() != "unscaled"))
                v.fail("time: expected game or unscaled, got " + shown(v));
            c->unscaledTime = v.scalar() == "unscaled";
        } else if (key == "parameters") {
            if (!v.isSequence()) v.fail("parameters: expected a list of {name, default}");
            for (yaml::Node p : v) {
                if (!p.isMapping() || !p.get("name").valid())
                    p.fail("parameter: expected {name: Name, default: true|false}");
                Controller::Parameter param;
                for (auto [pk, pv] : p.entries()) {
                    if (pk.scalar() == "name")
                        param.name = name(pv, "parameter name");
                    else if (pk.scalar() == "default")
                        param.defaultValue = boolean(pv, "default");
                    else
                        unknownKey(pk, "parameter", "name, default");
                }
                // The parameter is not in the list yet, so a match can only be an earlier one.
                if (c->parameterIndex(param.name) >= 0)
                    p.get("name").fail("parameter " + quote(param.name) + " is listed twice");
                // Must come before the shift below, which would be undefined for a 65th parameter
                // at index 64.
                if (c->parameters.size() == kMaxParameters)
                    p.fail("parameters: a controller has at most 64 parameters");
                // The size before push_back is the index the parameter is about to get: the third
                // one has index 2, so a default of true adds 4 to the mask. readConditions relies
                // on the same numbering.
                if (param.defaultValue) c->defaultParameters |= uint64_t{1} << c->parameters.size();
                c->parameters.push_back(std::move(param));
            }
        } else if (key == "model") {
            c->model = name(v, "model");
            try {
                // This is a plain pointer that the controller does not own, so the model has to
                // live as long as it is used through it. With no finder given the result is null,
                // and any `model:` key fails below.
                c->modelData = models ? models(c->model) : nullptr;
            } catch (const std::exception& e) {
                // Reported again through the node, so that the message belongs to the `model:`
                // entry that asked for the file.
                v.fail(std::string("model: ") + e.what());  // a model file that cannot be read
            }
            if (!c->modelData) v.fail("model: no model " + quote(c->model) + " in the content's assets");
        } else if (key == "layers") {
            layersNode = v;
        } else {
            unknownKey(k, "controller", "time, model, parameters, layers");
        }
    }
    if (!layersNode.valid()) top.fail("an animator controller needs `layers:`");
    if (!layersNode.isSequence() || layersNode.empty())
        layersNode.fail("layers: expected a list of at least one layer");

    // A layer is built on its own and joins the controller only when it is complete.
    for (yaml::Node ln : layersNode) {
        if (!ln.isMapping()) ln.fail("layer: expected {name, weight, default, states, transitions}");
        Controller::Layer layer;
        LayerNodes nodes;
        nodes.node = ln;
        yaml::Node states;
        if (!ln.get("name").valid()) ln.fail("layer: needs a name");
        for (auto [k, v] : ln.entries()) {
            const std::string_view key = k.scalar();
            if (key == "name") {
                layer.name = name(v, "layer name");
                // This layer is not in the controller yet, so the look-up sees only the ones
                // before it.
                if (c->layerIndex(layer.name) >= 0) v.fail("layer " + quote(layer.name) + " is listed twice");
            } else if (key == "weight") {
                layer.weight = static_cast<float>(numberIn(v, "weight", 0.0, 1.0));
            } else if (key == "default") {
                nodes.defaultState = v;
            } else if (key == "states") {
                states = v;
            } else if (key == "transitions") {
                nodes.transitions = v;
            } else {
                unknownKey(k, "layer", "name, weight, default, states, transitions");
            }
        }
        if (!states.valid()) ln.fail("layer " + quote(layer.name) + ": needs `states:`");
        if (!states.isSequence() || states.empty())
            states.fail("states: expected a list of at least one state");
        for (yaml::Node sn : states) {
            Controller::State s;
            yaml::Node events;
            // May also set the controller-wide flags for fades and root motion, which is why the
            // controller is passed along.
            readState(sn, s, events, *c);
            if (layer.stateIndex(s.name) >= 0)
                sn.get("name").fail("state " + quote(s.name) + " is listed twice on layer " +
                                    quote(layer.name));
            // Comes after readState, which has settled the length that the event times are checked
            // against.
            if (events.valid()) readEvents(events, s);
            layer.states.push_back(std::move(s));
        }
        // Without the key, the layer keeps the default state it was constructed with.
        if (nodes.defaultState.valid()) layer.defaultState = stateOf(layer, nodes.defaultState, "default");
        if (nodes.transitions.valid()) readTransitions(nodes.transitions, layer, *c);
        // Candidates per state: those from any state first, then the state's own, in file order.
        for (size_t s = 0; s < layer.states.size(); ++s) {
            // Holds indices into layer.transitions, so that list must not be reordered afterwards.
            // With 0: A to B, 1: any to C and 2: A to C, state A gets 1, 0, 2 and state B gets
            // just 1.
            auto& cand = layer.states[s].candidates;
            for (size_t t = 0; t < layer.transitions.size(); ++t)
                if (layer.transitions[t].from < 0) cand.push_back(static_cast<int>(t));
            for (size_t t = 0; t < layer.transitions.size(); ++t)
                if (layer.transitions[t].from == static_cast<int>(s)) cand.push_back(static_cast<int>(t));
        }
        c->layers.push_back(std::move(layer));
    }
    return c;
}

// The name must be a single path component: separators are refused, and so is a leading dot, which
// rules out ".." as well as hidden files. "Door" becomes "animators/Door.yaml", relative to the
// content root.
std::string animatorControllerFile(std::string_view ctrlName) {
    if (ctrlName.empty() || ctrlName.front() == '.' || ctrlName.find('/') != std::string_view::npos ||
        ctrlName.find('\\') != std::string_view::npos || ctrlName.find('\0') != std::string_view::npos)
        throw std::invalid_argument(quote(ctrlName) + " is not a controller name");
    return "animators/" + std::string(ctrlName) + ".yaml";
}

// A bad name or a missing file throws std::invalid_argument; errors in the file's text come from
// the compile step.
std::unique_ptr<AnimatorController> loadAnimatorController(Content& content, std::string_view ctrlName) {
    const std::string rel = animatorControllerFile(ctrlName);
    std::error_code ec;
    // With the error code passed in, a failed file query does not throw but counts as no such
    // file.
    if (!fs::is_regular_file(content.resolve(rel), ec))
        throw std::invalid_argument("no controller " + quote(ctrlName) + " (there is no " + rel + ")");
    return compileAnimatorController(
        content.document(rel), std::string(ctrlName), [&content](std::string_view m) {
            // The filter accepts nothing but models, which is what makes the static_cast valid. A
            // null result stays null and is reported by the compile step.
            return static_cast<const platform::Model*>(content.findAsset(
                m, [](platform::Object* o) { return dynamic_cast<platform::Model*>(o) != nullptr; }));
        });
}

// Lists the files by name without reading them, so a name here does not promise that its
// controller compiles. If the folder cannot be opened, the error code makes the iterator start at
// its end and the list is empty.
std::vector<std::string> animatorControllerNames(const Content& content) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(content.root()) / "animators", ec))
        if (entry.path().extension() == ".yaml" && entry.is_regular_file(ec))
            names.push_back(entry.path().stem().string());
    // Directory order is unspecified, so sorting gives the same list on every platform.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
