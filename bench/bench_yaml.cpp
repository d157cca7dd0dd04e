// Parsing a large scene file: the document tree against a bare libyaml event loop over the same text.

#include "engine/yaml/Yaml.h"

#include <benchmark/benchmark.h>
#include <yaml.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// The generator below indexes these three tables with the literal bounds 8, 12 and 6, so a table
// that loses entries without its bound changing is read past its end.
constexpr const char* kComponents[] = {"MeshRenderer",  "BoxCollider", "Rigidbody",  "AudioSource",
                                       "CarController", "Waypoint",    "PickupItem", "DoorTrigger"};
constexpr const char* kFieldNames[] = {"mass",   "speed", "enabled", "material",  "size",  "center",
                                       "target", "clip",  "radius",  "isTrigger", "label", "drag"};
constexpr const char* kTags[] = {"Untagged", "Player", "Enemy", "Pickup", "Vehicle", "Respawn"};

// A deterministic scene of `count` objects (children included) in the layout of content/scenes: each has a
// name, tag, position and rotation, 2-3 components of 3-5 fields, and about one in five has children.
std::string makeScene(int count) {
    // The fixed seed makes repeated runs of a build parse the same text, which keeps their times
    // comparable.
    std::uint32_t state = 12345;
    auto next = [&state](std::uint32_t range) {
        // Unsigned arithmetic wraps at 2^32, which serves as the generator's modulus. The lowest
        // bits of such a generator repeat after few steps, so the result drops eight of them
        // before taking the remainder.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    // Gives -200.0 to 199.9 with one decimal: draws of 150 and 7 make "-50.7".
    auto number = [&] { return std::to_string(int(next(400)) - 200) + "." + std::to_string(next(10)); };
    auto vector = [&] { return "[" + number() + ", " + number() + ", " + number() + "]"; };

    std::string out = "scene: BenchCity\nobjects:\n";
    // Room for about 400 bytes an object, 2,000,000 for 5000 objects, so the text rarely has to be
    // moved as it grows.
    out.reserve(std::size_t(count) * 400);
    int made = 0;
    // A lambda has no name to call itself by, so it is passed to itself as `self`; the explicit
    // void return type is what lets that call compile before the body ends.
    auto object = [&](auto& self, const std::string& indent, int depth) -> void {
        // The id is taken before any child is written, so ids are unique and rise in document
        // order, a parent's below its children's.
        int id = made++;
        std::string in = indent + "  ";
        out += indent + "- name: Object_" + std::to_string(id) + "\n";
        out += in + "tag: " + kTags[next(6)] + "\n";
        out += in + "position: " + vector() + "\n";
        out += in + "rotation: [0, " + std::to_string(next(360)) + ", 0]\n";
        out += in + "components:\n";
        int componentCount = 2 + int(next(2));
        for (int c = 0; c < componentCount; ++c) {
            out += in + "  - " + kComponents[next(8)] + ":\n";
            int fields = 3 + int(next(3));
            for (int f = 0; f < fields; ++f) {
                // A component has at most five fields, and five consecutive indices modulo 12
                // never repeat, so no mapping gets a duplicate key. The third component (c = 2)
                // with five fields takes 10, 11, 0, 1, 2.
                out += in + "      " + kFieldNames[(c * 5 + f) % 12] + ": ";
                // Mixes integers, decimals, booleans, lists, quoted strings and plain words, so no
                // single kind of value dominates the parse.
                switch (next(6)) {
                    case 0:
                        out += std::to_string(next(100));
                        break;
                    case 1:
                        out += number();
                        break;
                    case 2:
                        out += next(2) ? "true" : "false";
                        break;
                    case 3:
                        out += vector();
                        break;
                    case 4:
                        out += "\"Canvas/Panel" + std::to_string(next(50)) + "\"";
                        break;
                    default:
                        out += "sfx_" + std::to_string(next(200));
                        break;
                }
                out += "\n";
            }
        }
        // Nesting stops at depth 2, three levels in all. Since an object is still owed here and at
        // least one child is drawn, the "children:" key is never written without an entry under
        // it.
        if (depth < 2 && made < count && next(5) == 0) {
            out += in + "children:\n";
            int children = 1 + int(next(3));
            // `made` is tested again before each child because the previous child may have added
            // children of its own; this keeps the total at exactly `count`.
            for (int k = 0; k < children && made < count; ++k) self(self, in + "  ", depth + 1);
        }
    };
    while (made < count) object(object, "  ", 0);
    return out;
}

// Built once, on the first call. The benchmarks fetch it before their timed loops, so its cost
// stays out of the figures and they all read the same bytes.
const std::string& sceneText() {
    static const std::string text = makeScene(5000);
    return text;
}

void BM_ParseScene(benchmark::State& state) {
    const std::string& text = sceneText();
    std::size_t nodes = 0;
    for (auto _ : state) {
        // The document is local to the iteration, so the time covers destroying the tree as well
        // as building it.
        engine::yaml::Document doc = engine::yaml::parse(text, "bench.yaml");
        nodes = doc.nodeCount();
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["nodes"] = double(nodes);
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ParseScene)->Unit(benchmark::kMillisecond);

// The floor: libyaml producing and freeing every event, with nothing built.
void BM_LibyamlEventLoop(benchmark::State& state) {
    const std::string& text = sceneText();
    std::size_t events = 0;
    for (auto _ : state) {
        yaml_parser_t parser;
        yaml_parser_initialize(&parser);
        // libyaml keeps a pointer to the text instead of copying it, so the text must outlive the
        // parser; the static string does.
        yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size());
        // Reset on each pass, so the counter reports the events of one parse and not their sum
        // over the iterations.
        events = 0;
        for (;;) {
            yaml_event_t event;
            if (!yaml_parser_parse(&parser, &event)) throw std::runtime_error("bench scene does not parse");
            ++events;
            // The type has to be read before the delete, which clears the event.
            bool done = event.type == YAML_STREAM_END_EVENT;
            yaml_event_delete(&event);
            if (done) break;
        }
        yaml_parser_delete(&parser);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["events"] = double(events);
}
BENCHMARK(BM_LibyamlEventLoop)->Unit(benchmark::kMillisecond);

// Parse plus a walk that reads every object's name, position and component fields, as a loader would.
void BM_ParseAndWalkScene(benchmark::State& state) {
    const std::string& text = sceneText();
    for (auto _ : state) {
        engine::yaml::Document doc = engine::yaml::parse(text, "bench.yaml");
        double sum = 0;
        std::size_t chars = 0;
        // Goes depth first through the objects; the sum and the character count exist only to make
        // every value read matter.
        auto walk = [&](auto& self, engine::yaml::Node objects) -> void {
            for (engine::yaml::Node object : objects) {
                chars += object.get("name").scalar().size();
                for (engine::yaml::Node v : object.get("position")) sum += v.asDouble().value_or(0);
                for (engine::yaml::Node component : object.get("components")) {
                    // Each entry of a component list is a mapping with one key, the component's
                    // type, whose value holds the fields; this outer loop therefore runs once per
                    // component.
                    for (auto [type, fields] : component.entries()) {
                        chars += type.scalar().size();
                        for (auto [key, value] : fields.entries()) {
                            // Values that do not read as a number are left out of the sum, though
                            // their keys still count below.
                            if (auto d = value.asDouble()) sum += *d;
                            chars += key.scalar().size();
                        }
                    }
                }
                // The recursion ends at objects without a "children" key, so it relies on the
                // lookup giving a node that loops zero times.
                self(self, object.get("children"));
            }
        };
        walk(walk, doc.root().get("objects"));
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseAndWalkScene)->Unit(benchmark::kMillisecond);

// One mapping of `count` keys that are themselves lists (`? [k1, x]`): checking such keys for
// duplicates must stay linear in the file.
void BM_ParseManyComplexKeys(benchmark::State& state) {
    std::string text = "keys:\n";
    // The running number keeps the keys distinct, so the duplicate check has to go through all of
    // them without finding a match.
    for (std::int64_t i = 0; i < state.range(0); ++i) text += "  ? [k" + std::to_string(i) + ", x]\n  : 1\n";
    for (auto _ : state) {
        engine::yaml::Document doc = engine::yaml::parse(text, "keys.yaml");
        benchmark::DoNotOptimize(doc.nodeCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.SetComplexityN(state.range(0));
}
// Runs 1024, 4096, 16384 and 65536 keys and fits the times to a straight line; growth faster than
// linear shows up as a larger fit error.
BENCHMARK(BM_ParseManyComplexKeys)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);

}  // namespace
