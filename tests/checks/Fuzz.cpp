// A deterministic mutation fuzzer over what the game reads from files: scene files, scenarios,
// animator controllers, saves (among them saves with a damaged key index), replays (their scenario
// and their binary input file, the latter also with its checksum made right again so that the
// reader meets the damage itself), glTF models (.glb and .gltf) and (in a build with the desktop front end)
// settings files. Each input is a seed file of the repository with a few random edits (bytes flipped, YAML
// tokens and hostile numbers inserted, lines deleted, repeated or taken from another seed). Every input must
// be taken or refused with its place (file:line:column), in bounded time, without a crash (run under ASan and
// UBSan, any memory error ends the run).
#include "checks/Checks.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/Paths.h"
#include "engine/Replay.h"
#include "engine/ReplayFormat.h"
#include "engine/Scenario.h"
#include "engine/SqliteStore.h"
#include "engine/World.h"
#include "engine/anim/ControllerLoader.h"
#include "engine/render/ModelFile.h"
#include "engine/yaml/Yaml.h"
#include "platform/core/Log.h"
#include "platform/render/Model.h"

#ifdef STREETLINE_HAS_DESKTOP
#include "desktop/Settings.h"
#endif

namespace checks {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte, which the save seed needs. A file that cannot be opened reads as
// an empty string, and mutate() turns an empty text into a single space before editing it.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so it is flushed and closed when the statement ends, and the caller
// can open the path at once. An existing file is replaced.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// The directories are taken relative to the source root and searched with their subdirectories. A
// directory that cannot be opened sets `ec` and adds nothing. The extension must match exactly, so
// the default passes over ".yml" files.
std::vector<std::string> yamlFiles(const std::vector<std::string>& dirs, const char* extension = ".yaml") {
    std::vector<std::string> out;
    for (const auto& d : dirs) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(sourcePath(d), ec); !ec && it != fs::end(it);
             it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == extension)
                out.push_back(it->path().string());
    }
    // Directory order is not specified, and seeds are picked by a random index. Sorting makes the
    // same seed number pick the same file on every run over the same tree.
    std::sort(out.begin(), out.end());
    return out;
}

// Pieces of YAML and numbers that content and scenarios must refuse or take with care.
const char* const kTokens[] = {
    ": ",
    "- ",
    "[",
    "]",
    "{",
    "}",
    ", ",
    "&a ",
    "*a",
    "&b ",
    "*b",
    ".nan",
    ".inf",
    "-.inf",
    "1e39",
    "3.5e38",
    "1e308",
    "-1",
    "2147483648",
    "0x7fffffff",
    "null",
    "~",
    "\n",
    "  ",
    "\t",
    "!!str ",
    "'",
    "\"",
    "#",
    "? ",
    "|\n  ",
    ">",
    "---\n",
    "...\n",
    "\\u0000",
    "\xc3\xa9",
    "../",
    "/",
    "%YAML 1.1\n",
    "<<: *a",
    "frames: 100000",
    "seconds: 100000",
    "loadFrames: 100000",
};

// Values at and past the edges of the number types: 2147483647 is the largest 32-bit int and
// 2147483648 is one too many, 1e39 and -3.5e38 fit a double but not a float, and 1e-45 is a float
// only as a denormal.
const char* const kNumbers[] = {".nan",       ".inf",        "-.inf", "1e39",       "-3.5e38",
                                "1e308",      "-1",          "0",     "2147483647", "-2147483648",
                                "2147483648", "99999999999", "0.5",   "1e-45",      "100000"};

// One generator serves all four targets, and each draw moves it on. Input 10 therefore depends on
// the draws made for inputs 0 to 9: to get it again, run from the start with the same seed and the
// same seed files.
class Mutator {
  public:
    explicit Mutator(uint64_t seed) : rng_(seed) {}
    // Gives 0 to n - 1, and 0 for n = 0 instead of dividing by zero. Callers that use the result
    // as an index need a list with at least one entry.
    size_t below(size_t n) { return n ? static_cast<size_t>(rng_() % n) : 0; }

    // Works on its own copy of the text, so the seeds stay as they were read. In binary mode the
    // edits are only the first three cases below and `others` is not read; in text mode about half
    // the edits replace a number.
    std::string mutate(std::string text, const std::vector<std::string>& others, bool binary) {
        // One or two edits leave most of the seed intact, so many inputs get well past the first
        // lines of a reader.
        const size_t edits = 1 + below(2);
        for (size_t e = 0; e < edits; ++e) {
            // The first edit may have deleted the whole text, and the byte edits below index
            // text[at], which needs at least one byte.
            if (text.empty()) text = " ";
            const size_t at = below(text.size());
            if (!binary && below(2) == 0) {
                // A number of the file replaced by a hostile one: the structure stays, so the
                // reader gets past the syntax to the values.
                const size_t digit = text.find_first_of("0123456789", at);
                // With no digit from `at` to the end this edit is dropped, so an input can come
                // out with fewer edits than drawn, or with none.
                if (digit == std::string::npos) continue;
                size_t begin = digit, end = digit;
                // Grows the match to the whole number on both sides. In "x: -12.5" with `at` on
                // the x, the digit found is the 1, `begin` steps back to the minus and `end` runs
                // past the 5, so "-12.5" goes as one piece. The letter e belongs to the set for
                // exponents, so "scene2" loses "e2".
                while (begin > 0 &&
                       std::string_view("0123456789.-e").find(text[begin - 1]) != std::string_view::npos)
                    --begin;
                while (end < text.size() &&
                       std::string_view("0123456789.-e").find(text[end]) != std::string_view::npos)
                    ++end;
                text.replace(begin, end - begin, kNumbers[below(std::size(kNumbers))]);
                continue;
            }
            // Binary input draws 0 to 2 and gets byte edits only. Text draws 0 to 6, where 6 lands
            // in the default case.
            switch (below(binary ? 3 : 7)) {
                case 0:  // flip a byte
                    // Exactly one of the eight bits changes, so the byte always differs
                    // afterwards; the random byte of the next case may equal the old one.
                    text[at] = static_cast<char>(text[at] ^ (1u << below(8)));
                    break;
                case 1:  // a random byte
                    text[at] = static_cast<char>(rng_());
                    break;
                case 2: {  // delete a run
                    // Runs of 1 to 16 bytes in text and 1 to 64 in a save, cut off at the end of
                    // the input.
                    const size_t len = 1 + below(binary ? 64 : 16);
                    text.erase(at, std::min(len, text.size() - at));
                    break;
                }
                case 3:  // insert a token
                    text.insert(at, kTokens[below(std::size(kTokens))]);
                    break;
                case 4: {  // repeat a line
                    const size_t begin =
                        text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
                    // On a last line without a newline find() gives npos, and the minimum turns
                    // that into the end of the text.
                    const size_t end = std::min(text.find('\n', at), text.size());
                    text.insert(begin, text.substr(begin, end - begin) + "\n");
                    break;
                }
                case 5: {  // delete a line
                    const size_t begin =
                        text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
                    const size_t end = std::min(text.find('\n', at), text.size());
                    // The newline goes with its line, so no blank line stays behind: in "a\nbb\nc"
                    // with `at` on the first b, begin is 2 and end is 4, three bytes go, and
                    // "a\nc" remains. A last line without a newline has none to take.
                    text.erase(begin, end - begin + (end < text.size() ? 1 : 0));
                    break;
                }
                default: {  // a line of another seed
                    // The list holds the text's own seed too, so the line may come from the same
                    // file. It goes in at `at`, which can be the middle of a line and then splits
                    // it.
                    const std::string& other = others[below(others.size())];
                    if (other.empty()) break;
                    const size_t from = below(other.size());
                    const size_t begin =
                        other.rfind('\n', from) == std::string::npos ? 0 : other.rfind('\n', from) + 1;
                    const size_t end = std::min(other.find('\n', from), other.size());
                    text.insert(at, other.substr(begin, end - begin) + "\n");
                    break;
                }
            }
        }
        return text;
    }

  private:
    // The standard fixes the sequence of this engine, and below() uses a plain remainder instead
    // of a library distribution, so a seed gives the same numbers with any standard library.
    std::mt19937_64 rng_;
};

// "FILE:LINE:COLUMN: message" with a line of 1 or more.
bool located(const std::string& message, const std::string& file) {
    static const std::regex kPlace(R"(:([0-9]+):([0-9]+): )");
    // The place must follow the file name directly: "fuzz_scene.yaml:12:3: text" passes, while
    // "fuzz_scene.yaml: text" and "fuzz_scene.yaml:0:1: text" do not. Only the first mention of
    // the file is looked at.
    const size_t at = message.find(file);
    if (at == std::string::npos) return false;
    std::smatch m;
    const std::string rest = message.substr(at + file.size());
    return std::regex_search(rest, m, kPlace) && m.position(0) == 0 && std::stoi(m[1]) >= 1;
}

// A .glb's JSON with its binary chunk moved into a data: address: the same model as a .gltf text,
// whose numbers (counts, offsets, indices) the text mutations reach.
std::string gltfText(const std::string& glb) {
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        if (at + 4 <= glb.size()) std::memcpy(&v, glb.data() + at, 4);
        return size_t(v);
    };
    const size_t jsonLength = u32(12);
    const size_t binAt = 20 + jsonLength;
    const std::string bin = glb.substr(std::min(binAt + 8, glb.size()), u32(binAt));
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (size_t i = 0; i < bin.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bin[i])) << 16;
        if (i + 1 < bin.size()) n |= uint32_t(uint8_t(bin[i + 1])) << 8;
        if (i + 2 < bin.size()) n |= uint32_t(uint8_t(bin[i + 2]));
        b64 += kDigits[(n >> 18) & 63];
        b64 += kDigits[(n >> 12) & 63];
        b64 += i + 1 < bin.size() ? kDigits[(n >> 6) & 63] : '=';
        b64 += i + 2 < bin.size() ? kDigits[n & 63] : '=';
    }
    nlohmann::json doc = nlohmann::json::parse(glb.substr(20, jsonLength));
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + b64;
    return doc.dump(1);
}

// An error placed in one of the content's scene parts (file:line:column).
bool inPart(const std::string& message) {
    static const std::regex kPartPlace(R"(/parts/[A-Za-z0-9_]+\.yaml:[1-9][0-9]*:[0-9]+: )");
    return std::regex_search(message, kPartPlace);
}

// timed() counts `runs` and keeps `slowest`, while the bodies it runs count each input as either
// taken or refused. A refused save is one that was moved aside, salvaged or opened in memory only.
struct Tally {
    const char* target;
    size_t runs = 0, taken = 0, refused = 0;
    double slowest = 0;
    void print() const {
        std::printf("fuzz %-9s %6zu inputs: %zu taken, %zu refused with their place; slowest %.3f s\n",
                    target, runs, taken, refused, slowest);
    }
};

}  // namespace

int fuzz(const Options& o) {
    const std::string contentRoot = sourcePath("content");
    auto content = engine::Content::load(contentRoot);
    const std::vector<std::string> sceneSeeds =
        yamlFiles({"content/scenes", "content/templates", "tests/fixtures/scenes", "tests/fixtures/ui",
                   "tests/fixtures/physics", "tests/fixtures/kits", "tests/fixtures/hostile"});
    std::vector<std::string> scenarioSeeds = yamlFiles({"tests/scenarios", "content/demo"});
    const std::vector<std::string> animatorSeeds =
        yamlFiles({"content/animators", "tests/fixtures/animators"});
    auto load = [](const std::vector<std::string>& files) {
        std::vector<std::string> texts;
        for (const auto& f : files) texts.push_back(readAll(f));
        return texts;
    };
    const std::vector<std::string> sceneTexts = load(sceneSeeds), scenarioTexts = load(scenarioSeeds),
                                   animatorTexts = load(animatorSeeds);
    TempDir dir;
    // The scenes scenarios start from by file sit beside the mutated copies.
    for (const auto& f : yamlFiles({"tests/scenarios"}, ".yml"))
        fs::copy_file(f, dir.file(fs::path(f).filename()));

    // A save of the game's keys as seed of the save reader.
    const std::string saveSeedPath = dir.file("seed.sqlite");
    {
        auto store = engine::SqliteStore::open(saveSeedPath);
        store->setInt("Cash", 500);
        store->setInt("MissionSelected", 3);
        store->setString("LevelName", "Mission 3");
        store->setFloat("Energy", 0.5f);
        for (int i = 0; i < 40; ++i) store->setInt("Level" + std::to_string(i), i % 2);
    }
    // Hostile saves made from it, as seeds too: a key index that lost track of a second "Cash" row,
    // and rows against the table's declared types (a NULL key, text in the type column).
    auto hostileSave = [&](const std::string& name, const std::vector<std::string>& steps) {
        const std::string path = dir.file(name);
        fs::copy_file(saveSeedPath, path);
        for (const std::string& sql : steps) {  // a connection per step: a new one rereads the schema
            sqlite3* db = nullptr;
            if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        return readAll(path);
    };
    const std::string own =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value ANY) STRICT";
    auto loosened = [&](const std::string& looser) {
        return "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = '" + looser +
               "' WHERE name = 'prefs'";
    };
    const std::string restored = loosened(own);
    std::string indexRoot = "0";
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_open(saveSeedPath.c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type = 'index'", -1, &s,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            indexRoot = std::to_string(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    const std::vector<std::string> saveTexts = {
        readAll(saveSeedPath),
        hostileSave(
            "seed-index.sqlite",
            {"PRAGMA writable_schema=ON; DELETE FROM sqlite_schema WHERE type = 'index'; " +
                 loosened("CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value ANY) STRICT"),
             "INSERT INTO prefs VALUES('Cash', 1, 300); DELETE FROM prefs WHERE key = 'Level3'",
             restored + "; INSERT INTO sqlite_schema VALUES('index', 'sqlite_autoindex_prefs_1', 'prefs', " +
                 indexRoot + ", NULL)"}),
        hostileSave(
            "seed-types.sqlite",
            {loosened("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value ANY)"),
             "INSERT INTO prefs VALUES(NULL, 1, 5); UPDATE prefs SET type = 'one' WHERE key = 'Level4'",
             restored}),
    };

    // Replays recorded from scenarios played by input: a mission and the racing game's garage.
    std::vector<std::pair<std::string, std::string>> replaySeeds;  // scenario text, input bytes
    for (const char* rel :
         {"tests/scenarios/missions/level14_menu.yaml", "tests/scenarios/racing/garage_buy.yaml"}) {
        const std::string path = dir.file("seed_replay.yaml");
        engine::ScenarioRunner::Options so;
        so.contentRoot = contentRoot;
        so.record = path;
        const engine::ScenarioResult r = engine::ScenarioRunner::run(sourcePath(rel), so);
        if (!r.passed) {
            std::fprintf(stderr, "fuzz: the replay seed %s did not record: %s\n", rel, r.failure.c_str());
            return 1;
        }
        std::string text = readAll(path);
        // The copies under test name their own input file.
        const std::string input = "input: \"seed_replay.input\"";
        if (const size_t at = text.find(input); at != std::string::npos)
            text.replace(at, input.size(), "input: \"fuzz_replay.input\"");
        replaySeeds.emplace_back(text, readAll(engine::replayInputPath(path)));
    }
    std::vector<std::string> replayTexts, replayInputs;
    for (const auto& [t, b] : replaySeeds) replayTexts.push_back(t), replayInputs.push_back(b);

#ifdef STREETLINE_HAS_DESKTOP
    // Settings as the game writes them, and a file with the odd key names a player may give.
    desktop::Settings plain;
    plain.keys = {{"F10", {"F10"}}, {"R", {"R", "Keypad 1"}}};
    const std::vector<std::string> settingsTexts = {
        plain.text(),
        "window: {width: 1600, height: 900, fullscreen: true, vsync: false}\n"
        "sound: {masterVolume: 0.3}\nfocusLoss: {pause: false, mute: true}\nshowFps: true\n"
        "lookSensitivity: 2.5\nkeys:\n  Escape: [Escape, Backspace]\n  G: Left Shift\n"
        "  \"a: b #c\": [\"\\\"q\\\" \\\\ \\t\"]\n  '- [x]': ['&a *a !t']\n  \"\": [\"\\xe9\\u20ac\\x1b\"]\n"
        "  ? |\n    two\n    lines\n  : [\"\\u0085\"]\n"};
    constexpr size_t kTargets = 7;
#else
    constexpr size_t kTargets = 6;
#endif
    constexpr size_t kModelTarget = kTargets - 1;  // after the saves (4) and the settings (5)
    // Models: generated ones of each kind (a picture in the building's), as .glb bytes and as
    // .gltf texts.
    std::vector<std::string> glbTexts, gltfTexts;
    for (const char* name : {"prop_phone", "gun_pistol", "car_coupe", "building_a", "person_player"}) {
        const std::string path = engine::generatedModelsFolder() + "/" + name + ".glb";
        if (!fs::is_regular_file(path)) continue;
        glbTexts.push_back(readAll(path));
        gltfTexts.push_back(gltfText(glbTexts.back()));
    }

    Mutator m(o.seed);
    Tally scenes{"scene"}, scenarios{"scenario"}, animators{"animator"}, saves{"save"}, settings{"settings"},
        replays{"replay"}, models{"model"};
    int failures = 0;
    auto fail = [&](const char* target, size_t i, const std::string& input, const std::string& why) {
        ++failures;
        const std::string keep =
            "/tmp/streetline-fuzz-" + std::string(target) + "-" + std::to_string(i) + ".input";
        writeAll(keep, input);
        std::fprintf(stderr, "FUZZ FAILURE (%s, input %zu, seed %llu, kept in %s): %s\n", target, i,
                     static_cast<unsigned long long>(o.seed), keep.c_str(), why.c_str());
    };
    auto timed = [&](Tally& t, auto&& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        t.slowest = std::max(t.slowest, s);
        ++t.runs;
        return s;
    };
    const auto began = std::chrono::steady_clock::now();
    auto timeLeft = [&] {
        return o.seconds <= 0 ||
               std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() < o.seconds;
    };

    for (size_t i = 0; i < o.iterations && timeLeft() && failures == 0; ++i) {
        platform::Log::clear();
        if (i % kTargets == kModelTarget) {
            // A model file: taken, or refused with the file and a reason (ModelRefused only).
            if (glbTexts.empty()) continue;
            const bool text = m.below(2) == 0;
            const std::string path = dir.file(text ? "fuzz_model.gltf" : "fuzz_model.glb");
            const std::string input = text ? m.mutate(gltfTexts[m.below(gltfTexts.size())], gltfTexts, false)
                                           : m.mutate(glbTexts[m.below(glbTexts.size())], glbTexts, true);
            writeAll(path, input);
            std::string problem;
            const double s = timed(models, [&] {
                platform::Model model;
                try {
                    engine::loadModelFile(path, model);
                    ++models.taken;
                } catch (const engine::ModelRefused& e) {
                    ++models.refused;
                    const std::string msg = e.what();
                    if (msg.rfind(path + ": ", 0) != 0 || msg.size() <= path.size() + 2)
                        problem = "refused without the file and a reason: " + msg;
                } catch (const std::exception& e) {
                    problem = std::string("an exception other than a refusal: ") + e.what();
                }
            });
            if (!problem.empty()) fail("model", i, input, problem);
            if (s > 10) fail("model", i, input, "took " + std::to_string(s) + " s");
            continue;
        }
        switch (i % kTargets) {
            case 0: {  // a scene file, built and run for a few frames
                const std::string name = "fuzz_scene.yaml";
                const std::string input = m.mutate(sceneTexts[m.below(sceneTexts.size())], sceneTexts, false);
                std::string problem;
                const double s = timed(scenes, [&] {
                    engine::WorldOptions wo;
                    wo.content = content;
                    engine::World world(std::move(wo));
                    std::optional<std::string> err;
                    try {
                        const engine::yaml::Document doc = engine::yaml::parse(input, name);
                        err = world.loadSceneDocument(doc);
                    } catch (const engine::yaml::Error& e) {
                        err = e.what();
                    }
                    if (err) {
                        ++scenes.refused;
                        // A scene part the input includes may be where a reference breaks (the
                        // input removed an object the part names): that part's place counts.
                        if (!located(*err, name) && !inPart(*err))
                            problem = "refused without its place: " + *err;
                    } else {
                        ++scenes.taken;
                        for (int f = 0; f < 5; ++f) world.frame(1.0f / 60.0f);
                    }
                });
                if (!problem.empty()) fail("scene", i, input, problem);
                if (s > 10) fail("scene", i, input, "took " + std::to_string(s) + " s");
                break;
            }
            case 1: {  // a scenario, with a bound on the frames it may run
                const std::string path = dir.file("fuzz_scenario.yaml");
                const std::string input =
                    m.mutate(scenarioTexts[m.below(scenarioTexts.size())], scenarioTexts, false);
                writeAll(path, input);
                engine::ScenarioResult r;
                const double s = timed(scenarios, [&] {
                    engine::ScenarioRunner::Options so;
                    so.contentRoot = contentRoot;
                    so.frameBudget = 1200;
                    r = engine::ScenarioRunner::run(path, so);
                });
                if (r.passed) {
                    ++scenarios.taken;
                } else {
                    ++scenarios.refused;
                    // A failure names the scenario file (with its place when it is about a node).
                    if (r.failure.find(path) == std::string::npos &&
                        r.failure.find("fuzz_scenario") == std::string::npos)
                        fail("scenario", i, input, "failure without the file: " + r.failure);
                }
                if (s > 10) fail("scenario", i, input, "took " + std::to_string(s) + " s");
                break;
            }
            case 2: {  // an animator controller
                const std::string name = "fuzz_animator.yaml";
                const std::string input =
                    m.mutate(animatorTexts[m.below(animatorTexts.size())], animatorTexts, false);
                std::string problem;
                const double s = timed(animators, [&] {
                    try {
                        engine::compileAnimatorController(engine::yaml::parse(input, name), "fuzz");
                        ++animators.taken;
                    } catch (const engine::yaml::Error& e) {
                        ++animators.refused;
                        if (!located(e.what(), name))
                            problem = std::string("refused without its place: ") + e.what();
                    }
                });
                if (!problem.empty()) fail("animator", i, input, problem);
                if (s > 10) fail("animator", i, input, "took " + std::to_string(s) + " s");
                break;
            }
            case 3: {  // a replay: its scenario or its input file damaged, played with a bound on frames
                const size_t seed = m.below(replaySeeds.size());
                std::string text = replaySeeds[seed].first, bytes = replaySeeds[seed].second;
                const size_t how = m.below(3);
                if (how == 0) {
                    text = m.mutate(text, replayTexts, false);
                } else {
                    bytes = m.mutate(bytes, replayInputs, true);
                    if (how == 2 && bytes.size() > 4) {
                        // The checksum made right again: the reader meets the damaged records.
                        bytes.resize(bytes.size() - 4);
                        const uint32_t crc = engine::crc32(bytes.data(), bytes.size());
                        bytes.append(reinterpret_cast<const char*>(&crc), 4);
                    }
                }
                const std::string path = dir.file("fuzz_replay.yaml");
                writeAll(path, text);
                writeAll(dir.file("fuzz_replay.input"), bytes);
                engine::ScenarioResult r;
                const double s = timed(replays, [&] {
                    engine::ScenarioRunner::Options so;
                    so.contentRoot = contentRoot;
                    so.frameBudget = 3000;
                    r = engine::ScenarioRunner::run(path, so);
                });
                const std::string input = how == 0 ? text : bytes;
                if (r.passed) {
                    ++replays.taken;
                } else {
                    ++replays.refused;
                    if (r.failure.find("fuzz_replay") == std::string::npos)
                        fail("replay", i, input, "failure without the file: " + r.failure);
                    // A damaged input file is refused at its byte, or plays and parts from the
                    // recording at a second it names.
                    else if (how != 0 && r.failure.find("fuzz_replay.input: byte ") == std::string::npos &&
                             r.failure.find("differs from the recording at") == std::string::npos &&
                             r.failure.find("budget") == std::string::npos)
                        fail("replay", i, input, "a damaged input refused without its byte: " + r.failure);
                }
                if (s > 10) fail("replay", i, input, "took " + std::to_string(s) + " s");
                break;
            }
#ifdef STREETLINE_HAS_DESKTOP
            case 5: {  // a settings file: read (every problem at its place), written, read back the same
                const std::string path = dir.file("settings.yaml");
                const std::string input =
                    m.mutate(settingsTexts[m.below(settingsTexts.size())], settingsTexts, false);
                writeAll(path, input);
                std::string problem;
                const double s = timed(settings, [&] {
                    std::vector<std::string> problems;
                    const desktop::Settings first = desktop::Settings::load(path, problems);
                    (problems.empty() ? settings.taken : settings.refused)++;
                    for (const std::string& p : problems)
                        if (!located(p, path)) problem = "a problem without its place: " + p;
                    std::string error;
                    if (!first.save(path, error)) problem = "not saved: " + error;
                    problems.clear();
                    const desktop::Settings again = desktop::Settings::load(path, problems);
                    if (!problems.empty()) problem = "what was saved does not read back: " + problems[0];
                    if (again.text() != first.text()) problem = "read back other settings:\n" + again.text();
                });
                if (!problem.empty()) fail("settings", i, input, problem);
                if (s > 10) fail("settings", i, input, "took " + std::to_string(s) + " s");
                std::error_code ec;
                for (const auto& e : fs::directory_iterator(dir.path(), ec))
                    if (e.path().filename().string().rfind("settings.yaml", 0) == 0) fs::remove(e.path(), ec);
                break;
            }
#endif
            default: {  // a save file with damaged bytes: read, written, reopened
                const std::string path = dir.file("fuzz_save_" + std::to_string(i) + ".sqlite");
                const std::string input = m.mutate(saveTexts[m.below(saveTexts.size())], saveTexts, true);
                writeAll(path, input);
                std::string problem;
                const double s = timed(saves, [&] {
                    {
                        auto store = engine::SqliteStore::open(path);
                        if (store->movedAside() || store->salvaged() || !store->isPersistent())
                            ++saves.refused;
                        else
                            ++saves.taken;
                        for (const auto& k : store->keys()) (void)store->getString(k);
                        store->setInt("Cash", store->getInt("Cash") + 1);
                    }
                    auto again = engine::SqliteStore::open(path);
                    if (again->isPersistent() && (again->movedAside() || again->salvaged()))
                        problem = "the store's own file was not readable on reopening";
                });
                if (!problem.empty()) fail("save", i, input, problem);
                if (s > 10) fail("save", i, input, "took " + std::to_string(s) + " s");
                std::error_code ec;
                for (const auto& e : fs::directory_iterator(dir.path(), ec))
                    if (e.path().filename().string().rfind("fuzz_save_", 0) == 0) fs::remove(e.path(), ec);
                break;
            }
        }
    }
    platform::Log::clear();
    scenes.print();
    scenarios.print();
    animators.print();
    saves.print();
    replays.print();
    if (settings.runs) settings.print();
    models.print();
    std::printf("fuzz: %zu inputs from seed %llu, %d failures\n",
                scenes.runs + scenarios.runs + animators.runs + saves.runs + replays.runs + settings.runs +
                    models.runs,
                static_cast<unsigned long long>(o.seed), failures);
    return failures ? 1 : 0;
}

}  // namespace checks
