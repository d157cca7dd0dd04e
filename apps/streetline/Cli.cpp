/*
 * Runs the game from the command line. parse splits the arguments into an Args by looking options
 * up in kOptions, runCli then fills the type registry, and the function of the chosen command
 * takes the Args and returns the exit status. Wrong usage travels up as a UsageError and ends in
 * status 2, while other exceptions end in status 1. play branches into a scripted demo, a watched
 * replay, a window session or a headless loop that steps a World itself; run and the demo hand
 * their files to the scenario runner. soak and check each build a World of their own, one to
 * measure memory under random input, the other to build the content and discard it.
 */
#include "Cli.h"

#include "DrivingKeysCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/GhostFiles.h"
#include "engine/HeadlessServices.h"
#include "engine/MemoryStore.h"
#include "engine/Replay.h"
#include "engine/Scenario.h"
#include "engine/SceneLoader.h"
#include "engine/SceneNeeds.h"
#include "engine/ScriptedInput.h"
#include "engine/SqliteStore.h"
#include "engine/Values.h"
#include "engine/World.h"
#include "engine/anim/ControllerLoader.h"
#include "game/Register.h"
#include "game/flow/LevelSelection.h"
#include "game/flow/MenuManger.h"
#include "game/flow/ProgressKeys.h"
#include "kits/Register.h"
#include "platform/Register.h"
#include "platform/core/Log.h"
#include "platform/core/LogFile.h"

#ifdef STREETLINE_HAS_DESKTOP
#include "desktop/DesktopApp.h"
#include "desktop/Pictures.h"
#endif

#ifndef STREETLINE_VERSION
// Used when the build defines no version. It has to be a string literal, since the log lines and
// --version join it to the literals beside it at compile time.
#define STREETLINE_VERSION "0.0.0"
#endif

namespace streetline {
namespace fs = std::filesystem;

namespace {

// The help text, which is also the source of the manual page (tools/make_manpage.py turns it into
// streetline.6 at build time): a first line naming the game, then sections under a heading ending
// in ':'. In a section, a line indented by two spaces starts an entry (a term, then its
// description after two spaces or on the lines below, indented further); a line at the margin is
// running text.
constexpr const char* kHelpHead = R"(streetline: a 3D action game with two games on one home screen.

A crime-mission game in a city (on foot and in cars) and a racing game (a garage of vehicles,
levels against a clock, track races with laps). It plays in a window, or headless for scripted
runs, soaks and checks of the content.

Usage:
  streetline play [--scene NAME] [--save FILE] [--seed N] [--seconds S] [--headless]
                                  play from the launch scene: in a window when a display is there
                                  (DISPLAY or WAYLAND_DISPLAY), otherwise (or with --headless)
                                  headless, printing the log
  streetline play --record FILE.yaml [--scene NAME] [--save FILE] [--seed N] [--seconds S]
                                  play and record the session as a replay (FILE.yaml and its
                                  input file FILE.input beside it)
  streetline play --replay FILE.yaml
                                  watch a replay in the window: Space pauses, Period steps one
                                  frame, 1 to 4 play at half, normal, double and four times the
                                  speed, C frees the camera (WASD, Q and E, the mouse)
  streetline play --demo SCENARIO.yaml
                                  a scripted player plays the scenario, printing each step and
                                  every log line with its time; exit 0 when every expectation held
  streetline run SCENARIO.yaml... [--trace] [--save FILE] [--pictures DIR] [--force] [--record FILE.yaml]
                                  run scenarios, replays and bug-report folders; exit 0 when every
                                  expectation held and every replay matched its recording (--save:
                                  on that save file instead of a store in memory; --pictures: PNGs
                                  of the run, drawn without any display)
  streetline soak [--frames N] [--seed N] [--save FILE] [--max-growth KB]
                                  a headless run of random taps, keys and pointer moves across
                                  the scenes; prints frames per second and resident memory
                                  (--max-growth: exit 1 when memory grew by that much or more
                                  between the first and the last tenth)
  streetline check [PATH]         load every scene, template and animator controller of the content
                                  (or one file)
  streetline list [TYPE]          the registered component types, fields and operations
  streetline list keys            the progress keys: name, type, value while absent, meaning
  streetline --help | --version
Every command also takes --content DIR.

Options:
)";

// One row serves both the parser and the help. Whether value is null decides how parse reads the
// option: null makes it a switch, anything else makes it consume the next argument, and the text
// itself is shown in the help.
struct OptionInfo {
    const char* name;
    const char* value;  // what follows the option, nullptr for a switch
    const char* help;
};

// Every option the command line takes (the parser reads this table, the help lists it).
constexpr OptionInfo kOptions[] = {
    {"--content", "DIR",
     "read the content (scenes.yaml, assets.yaml, the scenes, templates, animator "
     "controllers, textures and audio) from DIR; see Content folder below"},
    {"--scene", "NAME", "play: start from this scene of scenes.yaml instead of the first"},
    {"--save", "FILE",
     "play, run, soak: keep progress in FILE (created when absent) instead of the "
     "default save (play) or a store in memory (run, soak); :memory: keeps nothing"},
    {"--seed", "N", "play, soak: the seed of the game's random numbers (soak: 1 unless given)"},
    {"--seconds", "S", "play: stop after S seconds of play (headless: 60 unless given)"},
    {"--headless", nullptr, "play: play without a window even when a display is there"},
    {"--demo", "SCENARIO.yaml", "play: a scripted player plays the scenario (its own start, store and seed)"},
    {"--trace", nullptr, "run: print every step and log line of the scenarios as they happen"},
    {"--pictures", "DIR",
     "run: write PNGs into DIR, drawn offscreen (no display needed) as the window draws: the "
     "frame at each picture: step (SCENARIO-NAME.png), at the first failure (SCENARIO-failure.png), "
     "and a top-down map of the scene the run ended in (SCENARIO-map.png: colliders, triggers with "
     "their names, paths, the player's trail, where each expect block was checked)"},
    {"--force", nullptr,
     "run: play replays recorded by another version of the game or on other content instead of "
     "refusing them"},
    {"--record", "FILE.yaml",
     "play, run: record the session (run: the one scenario, from its scene load on) as a replay into "
     "FILE.yaml and FILE.input"},
    {"--replay", "FILE.yaml", "play: watch a replay (or a bug-report folder) in the window"},
    {"--frames", "N", "soak: how many frames to play (100000 unless given, at least 10)"},
    {"--max-growth", "KB",
     "soak: exit 1 when resident memory grew by KB or more between the first and the "
     "last tenth of the frames"},
    {"--help", nullptr, "print this help and exit (also -h)"},
    {"--version", nullptr, "print the version and exit"},
};

// The raw string starts with a line break, which becomes the empty line between the last option
// and the next heading.
constexpr const char* kHelpTail = R"(
Content folder:
The content is read from the first of: --content DIR; $STREETLINE_CONTENT; ../share/streetline
beside the executable when it holds a scenes.yaml (an installed game: <prefix>/bin/streetline
reads <prefix>/share/streetline, so the installed tree still works when moved to another prefix);
for the executable of a build folder only, the source tree's content folder.

Files:
  $XDG_DATA_HOME/streetline/progress.sqlite
                                  the save (~/.local/share/streetline/progress.sqlite when
                                  XDG_DATA_HOME is not set), one SQLite file; a damaged one is
                                  first copied beside it to progress.sqlite.salvaged-DATE, a file
                                  that is no save at all is moved to
                                  progress.sqlite.unreadable-DATE
  $XDG_DATA_HOME/streetline/streetline.log
                                  the log that play appends to
  $XDG_DATA_HOME/streetline/ghosts/
                                  the racing game's ghost cars: the best paid run of each race
                                  (RACE.ghost); the setting ghostCars hides them
  $XDG_DATA_HOME/streetline/replays/
                                  the replays the record key (F9) writes in the window: replay-N.yaml
                                  and replay-N.input
  $XDG_DATA_HOME/streetline/reports/
                                  the bug reports the bug-report key (F8) writes: a folder each, with
                                  the replay since the scene loaded, a screenshot, the log's tail,
                                  the settings and the version
  $XDG_CONFIG_HOME/streetline/settings.yaml
                                  the window's settings (size, fullscreen, vsync, master volume,
                                  key bindings, pause and mute when the window loses focus, the
                                  FPS counter, look sensitivity, when the touch controls show,
                                  the ghost cars;
                                  ~/.config/streetline/settings.yaml when XDG_CONFIG_HOME is not
                                  set), written with the defaults on
                                  the first run in a window
  $XDG_PICTURES_DIR/streetline/   the screenshots the game takes (else
                                  $XDG_DATA_HOME/streetline/screenshots/); a file is never
                                  overwritten
  SCENARIO.yaml                   the replays: scenario files of input steps (keys, taps, moves,
                                  driving) and expectations that run and play --demo play back;
                                  an installed game has its demo in
                                  <prefix>/share/streetline/demo/mission_run.yaml
  <prefix>/share/streetline/      the installed content, with the synthesised sound clips in audio/

Environment:
  STREETLINE_CONTENT              the content folder when --content is not given
  XDG_DATA_HOME                   the folder of the save, the log and (without XDG_PICTURES_DIR)
                                  the screenshots, each in its streetline/ subfolder
  XDG_CONFIG_HOME                 the folder of streetline/settings.yaml
  XDG_PICTURES_DIR                the folder of the streetline/ screenshot folder
  HOME                            the base of the defaults when the XDG variables are not set
  DISPLAY, WAYLAND_DISPLAY        play opens a window when either is set

Exit status:
  0                               done: every expectation held (run, play --demo), no content
                                  errors (check), memory within --max-growth (soak)
  1                               a scenario failed, check found errors, or the game could not
                                  start (a missing content folder, an unreadable file)
  2                               the command line was wrong
)";

// Words after `indent` columns, wrapped before column 100.
std::string wrapped(const std::string& text, size_t indent) {
    // out collects the finished lines and line the one being filled. The first line gets no indent
    // here, because the caller has already written the term and the padding up to that column.
    std::string out, line;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find(' ', from);
        if (to == std::string::npos) to = text.size();
        const std::string word = text.substr(from, to - from);
        // A line may reach 99 columns, counting the indent and the space before the new word. With
        // an indent of 34 and 60 characters already on the line, a word of 4 gives 34 + 60 + 1 + 4
        // = 99 and stays, and a word of 5 moves to the next line. A word too long for any line
        // still goes out whole, because an empty line is never wrapped.
        if (!line.empty() && indent + line.size() + 1 + word.size() > 99) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the space. After the last word this lands one past the end of the text, which
        // ends the loop.
        from = to + 1;
    }
    return out + line + "\n";
}

// Puts the option table between the two fixed texts, so a new row in kOptions appears in the help
// without further work. The layout follows the format described above kHelpHead, which the manual
// page is made from.
std::string helpText() {
    constexpr size_t column = 34;
    std::string out = kHelpHead;
    for (const OptionInfo& o : kOptions) {
        std::string term = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // A term of up to 32 characters is padded to column 34, so at least two spaces part it
        // from its description. "  --content DIR" has 15 characters and gets 19 spaces. A longer
        // term puts its description on the next line at the same column.
        term += term.size() + 2 <= column ? std::string(column - term.size(), ' ')
                                          : "\n" + std::string(column, ' ');
        out += term + wrapped(o.help, column);
    }
    return out + kHelpTail;
}

// A type of its own so that runCli can tell a wrong command line (status 2) from a failure while
// working (status 1). It derives from std::runtime_error, so a handler for std::exception placed
// before its own would catch it first.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The parsed command line. It is not checked against the command: parse accepts a known option
// with any command, and the command functions look up the ones they use.
struct Args {
    std::string command;
    std::vector<std::string> positional;
    // Keyed by the name with its dashes, as in "--seed". An option given twice keeps its last
    // value.
    std::map<std::string, std::string> options;
    bool trace = false;
    bool headless = false;
    bool force = false;
};

// Matches the whole word, so neither a shortened name nor the form "--seed=5" is found.
const OptionInfo* findOption(const std::string& name) {
    for (const OptionInfo& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// The first word without a leading dash is the command and later ones are positional, so options
// may stand before the command: "--seed 5 soak" first stores 5 under "--seed" and then takes
// "soak" as the command.
Args parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        if (a.command.empty() && !s.starts_with("-")) {
            a.command = s;
            continue;
        }
        if (s.starts_with("--")) {
            const OptionInfo* o = findOption(s);
            if (!o) throw UsageError("unknown option " + s);
            // The chain's last arm sets trace for whatever switch is not named before it, so a new
            // switch needs an arm of its own. --help and --version are rows of the table too, but
            // runCli answers them before parse is called.
            if (!o->value) {
                (s == "--headless" ? a.headless : s == "--force" ? a.force : a.trace) = true;
                continue;
            }
            if (i + 1 >= argc) throw UsageError(s + " needs a value");
            // The next argument is taken as the value whatever it looks like, so a value may begin
            // with a dash. The increment keeps the loop from reading it again as an argument.
            a.options[s] = argv[++i];
            continue;
        }
        // Only words with a single leading dash get here. A file whose name starts with a dash has
        // to be given with a path in front, such as "./-x.yaml".
        if (s.starts_with("-")) throw UsageError("unknown option " + s);
        a.positional.push_back(s);
    }
    return a;
}

// Fills the process-wide registry that list prints from. runCli calls it once, after the arguments
// have parsed and before a command is chosen.
void registerAll() {
    auto& r = platform::Registry::instance();
    platform::registerPlatform(r);
    kits::registerKits(r);
    game::registerGame(r);
}

// An explicit --content wins; otherwise the engine picks the default folder. The folder is not
// checked here.
std::string contentRoot(const Args& a) {
    auto it = a.options.find("--content");
    return it != a.options.end() ? it->second : engine::Content::defaultRoot();
}

// A variable that is set but empty counts as not set. XDG_DATA_HOME=/data gives /data/streetline;
// with neither variable the folder is .streetline in the working directory. play puts the log, the
// default save and the ghosts under the result.
std::string dataFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/streetline";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/streetline";
    return ".streetline";
}

// Every way the text can fail ends in the same UsageError, and so in exit status 2: empty or
// non-numeric text and values beyond long long make std::stoll throw, and the other cases are
// thrown by hand into the same handler.
uint64_t parseCount(const std::string& what, const std::string& text) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        // std::stoll stops at the first character that is not part of the number, so the count of
        // characters used has to be compared: "12abc" reads as 12 with 2 of 5 characters used and
        // is refused. Negative values are refused before the cast, which would turn them into huge
        // counts.
        if (used != text.size() || v < 0) throw std::invalid_argument(text);
        return static_cast<uint64_t>(v);
    } catch (const std::exception&) {
        throw UsageError(what + " expects a whole number of 0 or more, not \"" + text + "\"");
    }
}

// One line of a demo as a reader wants it: the time of the running scene's clock, then the step
// or the log line ("[  12.50 s] click Canvas/Main/Start", "[  12.52 s]   | LevelCleared").
std::string demoLine(double seconds, const std::string& line) {
    // A stamp is 13 characters while the time fits the 8 columns of the format, so the lines of a
    // demo stay aligned; snprintf cuts off anything beyond the buffer.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%8.2f s] ", seconds);
    // Drops the 5 characters of "log: " and indents what is left, so log lines read as
    // consequences of the step above them.
    if (line.starts_with("log: ")) return stamp + std::string("  | ") + line.substr(5);
    if (line == "expect") return stamp + std::string("check");
    return stamp + line;
}

// Prints a demo's lines and announces every scene it arrives in, stamped with the moment the scene
// switched in (the switch ends a frame; the name is shown before anything that follows it).
class DemoPrinter final : public engine::System {
  public:
    // Only remembers the switch and its time. The line is printed later by announce, from the next
    // beginFrame or the next printed line, whichever comes first.
    void sceneChanged(engine::World& world) override {
        switched_ = true;
        switchedAt_ = world.timeState().unscaledTime;
    }
    // Announces a scene even when no step or log line follows the switch.
    void beginFrame(engine::World& world) override { announce(world); }
    // The pending scene line goes out first, so a step is never shown under the scene before it.
    // Flushing each line lets a reader follow the demo live even through a pipe.
    void print(const engine::World& world, const std::string& line) {
        announce(world);
        std::cout << demoLine(world.timeState().unscaledTime, line) << '\n' << std::flush;
    }

  private:
    void announce(const engine::World& world) {
        // While the active scene has no name the announcement stays pending, and a later call
        // tries again. Clearing switched_ makes sure each switch is announced once; two switches
        // before an announcement give one line, with the time of the later one.
        if (!switched_ || world.activeSceneName().empty()) return;
        switched_ = false;
        std::cout << demoLine(switchedAt_, "-- scene " + world.activeSceneName() + " --") << '\n';
    }
    bool switched_ = false;
    double switchedAt_ = 0.0;
};

// `play --demo FILE`: the scenario played as a scripted player, through the scenario runner, with
// every step and log line printed as it happens and each scene change announced.
int demo(const Args& a) {
    // These options would compete with what the scenario itself sets, so they are refused as wrong
    // usage instead of being silently ignored.
    for (const char* free : {"--scene", "--save", "--seed", "--seconds"})
        if (a.options.count(free))
            throw UsageError(std::string(free) +
                             " cannot be combined with --demo (the demo starts, seeds and " +
                             "saves as its scenario says)");
    const std::string file = a.options.at("--demo");
    engine::ScenarioRunner::Options o;
    // Left unset without --content, so the runner's own default applies.
    if (a.options.count("--content")) o.contentRoot = a.options.at("--content");
    // A borrowed pointer: the world owns the printer, and setup fills this in once the runner has
    // a world. Lines echoed before that are dropped by the null check in echoWorld. Both lambdas
    // capture the variable by reference, so it has to outlive the run below.
    DemoPrinter* printer = nullptr;
    o.setup = [&printer](engine::World& world) { printer = &world.install(std::make_unique<DemoPrinter>()); };
    o.echoWorld = [&printer](const engine::World& world, const std::string& line) {
        if (printer) printer->print(world, line);
    };
    std::cout << "demo " << file << '\n';
    // Reads the file only for its description, ahead of the runner's own reading of it. A block
    // text in YAML usually ends in a line break, so trailing white space is cut before printing.
    try {
        const engine::yaml::Document doc = engine::yaml::parseFile(file);
        if (const engine::yaml::Node d = doc.root().get("description"); d.isScalar()) {
            std::string text(d.scalar());
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
            std::cout << "  " << text << '\n';
        }
    } catch (const std::exception&) {
        // The runner reports a file it cannot read, with its place.
    }
    // Returns after the whole scenario has been played; its lines have been printed meanwhile
    // through echoWorld.
    const engine::ScenarioResult r = engine::ScenarioRunner::run(file, o);
    if (!r.passed) {
        std::cout << "FAIL " << r.failure << '\n';
        return 1;
    }
    std::cout << "PASS " << file << '\n';
    return 0;
}

// `play --replay FILE`: the replay watched in the window, from its start (its scene, store and the
// rest of what its input file holds).
int watch(const Args& a) {
    // The replay brings its own scene, store and seed, so options that would set them are refused,
    // as are the other two modes of play.
    for (const char* free : {"--scene", "--save", "--seed", "--seconds", "--record", "--demo"})
        if (a.options.count(free))
            throw UsageError(std::string(free) +
                             " cannot be combined with --replay (a replay starts as it was recorded)");
    std::string file = a.options.at("--replay");
    std::error_code ec;
    // Accepts a bug-report folder in place of a file: reports/x becomes reports/x/replay.yaml.
    // With the error code, a path that does not exist gives false instead of an exception, and the
    // failure shows when the replay is opened.
    if (fs::is_directory(file, ec)) file = (fs::path(file) / "replay.yaml").string();
#ifdef STREETLINE_HAS_DESKTOP
    // Checked before the log sink is added, so this early return has nothing to undo.
    if (a.headless || !desktop::displayAvailable()) {
        std::cerr << "streetline: watching a replay needs a window; `streetline run " << file
                  << "` replays it headless\n";
        return 1;
    }
    const int sink = platform::Log::addSink([](std::string_view line) { std::cout << line << '\n'; });
    // Starts as failure, so an exception in the block below leaves status 1 without further
    // handling.
    int code = 1;
    try {
        // The replay is opened against the same content folder that the world below loads. a.force
        // carries --force, which lets a recording of another game version or other content
        // through.
        engine::ReplayScenario r = engine::openReplayScenario(file, contentRoot(a), a.force);
        // The window starts a scene by its name, and a replay without one cannot be started that
        // way.
        if (r.scene.empty())
            throw std::runtime_error(file + ": a replay of a scene file is watched with `run` only");
        engine::WorldOptions o;
        o.content = engine::Content::load(contentRoot(a));
        // Moves the store out of the opened replay. The fields read from it afterwards (seed,
        // playback, scene) are others and stay usable.
        o.store = std::move(r.store);
        o.seed = r.seed;
        desktop::DesktopOptions d;
        d.scene = r.scene;
        d.replay = r.playback;
        // Watching must not write the player's settings file.
        d.saveSettings = false;
        d.seed = o.seed;
        // The app is local to the try block, so it is destroyed before the sink is removed, and
        // lines it logs while closing still reach the terminal.
        desktop::DesktopApp app(std::move(o), d);
        code = app.run();
    } catch (const std::exception& e) {
        std::cerr << "streetline: " << e.what() << '\n';
    }
    platform::Log::removeSink(sink);
    return code;
#else
    std::cerr << "streetline: this build has no window to watch a replay in; `streetline run " << file
              << "` replays it headless\n";
    return 1;
#endif
}

// Sorts out the modes first: --demo and --replay hand over to demo and watch before a data folder,
// log file or save is touched. What remains is a live session, in a window when possible and
// otherwise in the headless loop at the end.
int play(const Args& a) {
    if (!a.positional.empty()) throw UsageError("play takes no file arguments");
    if (a.options.count("--demo")) {
        if (a.options.count("--record") || a.options.count("--replay"))
            throw UsageError("--demo cannot be combined with --record or --replay");
        return demo(a);
    }
    if (a.options.count("--replay")) return watch(a);
    const std::string recordPath = a.options.count("--record") ? a.options.at("--record") : "";
    const std::string folder = dataFolder();
    std::error_code ec;
    // A folder that already exists is fine, and the error code keeps a failure from throwing here.
    fs::create_directories(folder, ec);
    // Every line goes to the terminal and to the log file (rotated at its size limit); none is kept
    // in memory, as nothing in play reads the log back.
    platform::LogFile logFile(folder + "/streetline.log");
    // The sink holds logFile by reference, which is why the returns below remove it first: a line
    // logged after play has ended would otherwise write to a destroyed object.
    const int sink = platform::Log::addSink([&logFile](std::string_view line) {
        std::cout << line << '\n';
        logFile.write(line);
    });

    // --save moves only the save. The log and the ghosts stay in the data folder.
    const std::string savePath =
        a.options.count("--save") ? a.options.at("--save") : folder + "/progress.sqlite";
    engine::WorldOptions o;
    o.content = engine::Content::load(contentRoot(a));
    o.store = engine::SqliteStore::open(savePath);
    if (a.options.count("--seed")) o.seed = parseCount("--seed", a.options.at("--seed"));
    // The default of 60 seconds bounds only the headless loop. A window session gets a limit only
    // when --seconds was given.
    double seconds = 60.0;
    if (a.options.count("--seconds"))
        seconds = static_cast<double>(parseCount("--seconds", a.options.at("--seconds")));
    // Has to come before the launch scene is chosen, which takes the front of this list.
    if (o.content->scenes().empty()) {
        std::cerr << "streetline: the scene list is empty\n";
        platform::Log::removeSink(sink);
        return 1;
    }
    const std::string scene =
        a.options.count("--scene") ? a.options.at("--scene") : o.content->scenes().front().name;

#ifdef STREETLINE_HAS_DESKTOP
    if (!a.headless && desktop::displayAvailable()) {
        // Everything taken from the world options is copied before they are moved into the app
        // further down.
        desktop::DesktopOptions d;
        d.scene = scene;
        d.seed = o.seed;
        d.dataFolder = folder;
        d.recordPath = recordPath;
        d.ghostFolder = folder + "/ghosts";
        if (a.options.count("--seconds")) d.seconds = seconds;
        platform::log("streetline " STREETLINE_VERSION ": playing in a window from \"" + scene +
                      "\" (saves in " + savePath + ")");
        // Stays 1 unless the app runs to its end and returns a code of its own.
        int code = 1;
        try {
            desktop::DesktopApp app(std::move(o), d);
            code = app.run();
        } catch (const std::exception& e) {
            std::cerr << "streetline: " << e.what() << '\n';
        }
        platform::Log::removeSink(sink);
        return code;
    }
    if (!a.headless) platform::log("no display (DISPLAY and WAYLAND_DISPLAY are not set): playing headless");
#else
    if (!a.headless) platform::log("this build has no desktop front end: playing headless");
#endif
    // Taken out now because the options are moved into the world below; content->root() is read
    // before that move for the same reason.
    const uint64_t seed = o.seed;
    auto recorder = std::make_unique<engine::ReplayRecorder>(
        engine::ReplayRecorder::Options{seed, o.content->root(), 1.0});
    // The recorder wraps the scripted input before either is handed over: the input goes into the
    // options, and the recorder is then installed in the world. This is done without --record too,
    // and only start() below depends on that option.
    o.input = recorder->tap(std::make_unique<engine::ScriptedInput>());
    engine::World world(std::move(o));
    // The world owns the recorder from here on; rec stays usable as long as the world does.
    engine::ReplayRecorder& rec = world.install(std::move(recorder));
    // Null when the world has no ghost files, in which case there is nothing to point at the
    // folder.
    if (auto* ghosts = engine::ghostFiles(world)) ghosts->setFolder(folder + "/ghosts");
    platform::log("streetline " STREETLINE_VERSION ": playing headless from \"" + scene + "\" (saves in " +
                  savePath + ")");
    // An empty optional means that the scene loaded; otherwise it holds the message.
    if (auto err = world.loadSceneNow(scene)) {
        std::cerr << "streetline: " << *err << '\n';
        platform::Log::removeSink(sink);
        return 1;
    }
    // Recording starts after the launch scene is loaded, so the replay begins with that scene in
    // place.
    if (!recordPath.empty()) rec.start();
    std::string lastScene = world.activeSceneName();
    platform::log("scene " + lastScene);
    const float dt = 1.0f / 60.0f;
    // The limit is compared with the world's unscaled clock, not with wall time, and nothing in
    // the loop waits, so a session can finish much faster than it would play. At 1/60 s a step, 60
    // seconds are about 3600 frames. Both conditions are tested between frames, so a frame that
    // asks to quit is still completed.
    while (!world.quitRequested() && world.timeState().unscaledTime < seconds) {
        world.frame(dt);
        // Scenes switch inside frame(), so the change is noticed by comparing names afterwards.
        // Reloading the same scene logs nothing.
        if (world.activeSceneName() != lastScene) {
            lastScene = world.activeSceneName();
            platform::log("scene " + lastScene);
        }
    }
    platform::log(
        world.quitRequested() ? "quit" : "stopped after " + std::to_string(static_cast<int>(seconds)) + " s");
    int code = 0;
    if (!recordPath.empty()) {
        // save returns an empty string on success and a message otherwise. A session that played
        // well but could not be saved still exits with 1.
        const std::string err = rec.save(world, recordPath);
        platform::log(err.empty() ? "replay " + recordPath : "replay: " + err);
        if (!err.empty()) code = 1;
    }
    platform::Log::removeSink(sink);
    return code;
}

// Plays the files in the order given and stops at the first failure. One options object serves all
// of them; only the picture observer changes from file to file.
int run(const Args& a) {
    if (a.positional.empty()) throw UsageError("run needs at least one scenario file");
    engine::ScenarioRunner::Options o;
    if (a.options.count("--content")) o.contentRoot = a.options.at("--content");
    if (a.trace) o.echo = [](const std::string& line) { std::cout << line << '\n'; };
    o.force = a.force;
    if (a.options.count("--record")) {
        // All files would share the one recording path, so a second scenario is refused before
        // anything runs.
        if (a.positional.size() != 1) throw UsageError("run --record records one scenario");
        o.record = a.options.at("--record");
    }
    // With --trace the echo set above already prints every line, so the filter below is installed
    // only without it.
    if (a.options.count("--save")) {
        o.savePath = a.options.at("--save");
        // What the save itself says (salvaged, moved aside, cannot be used, a write that failed)
        // is shown also without --trace.
        if (!a.trace)
            o.echo = [](const std::string& line) {
                // The text includes the end of the bracketed stamp before "log:", so a step that
                // merely mentions SqliteStore does not match.
                if (line.find("] log: SqliteStore: ") != std::string::npos) std::cout << line << '\n';
            };
    }
    int failed = 0;
    for (const auto& file : a.positional) {
#ifdef STREETLINE_HAS_DESKTOP
        // A fresh collector for each file, destroyed at the end of its pass. The options keep only
        // a raw pointer to it; since --pictures holds for all files or none, the pointer is
        // replaced before the next run can use it.
        std::unique_ptr<desktop::ScenarioPictures> pictures;
        if (a.options.count("--pictures")) {
            pictures = std::make_unique<desktop::ScenarioPictures>(a.options.at("--pictures"), file);
            o.observer = pictures.get();
        }
#else
        // A failure of the build, not of the command line, so it is a plain runtime error with
        // status 1.
        if (a.options.count("--pictures"))
            throw std::runtime_error("this build has no renderer: no --pictures");
#endif
        const engine::ScenarioResult r = engine::ScenarioRunner::run(file, o);
#ifdef STREETLINE_HAS_DESKTOP
        if (pictures)
            for (const std::string& written : pictures->written()) std::cout << "picture " << written << '\n';
#endif
        if (r.passed) {
            std::cout << "PASS " << file << '\n';
        } else {
            // The failure text can contain anything the scenario or the game produced, so it is
            // escaped before it reaches the terminal.
            std::cout << "FAIL " << platform::Log::escape(r.failure) << '\n';
            ++failed;
            break;  // the first failure is the one to look at
        }
    }
    return failed ? 1 : 0;
}

// Resident memory of this process in KB (from /proc), 0 where it cannot be read.
long residentKb() {
    std::ifstream statm("/proc/self/statm");
    // The first two numbers of statm are the total and the resident size, both in pages. With
    // pages of 4096 bytes, 25600 resident pages give 25600 * 4 = 102400 KB.
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// `soak`: the game from its launch scene under random input for a number of frames: taps anywhere
// on the screen (the buttons they hit move it across the scenes), the keys the game reads, pointer
// moves, and held keys. A scene that keeps it for a minute of play is left for a random scene of the
// list, as a player would move on. Prints the frame rate and the resident memory after the first
// and the last tenth of the frames.
int soak(const Args& a) {
    if (!a.positional.empty()) throw UsageError("soak takes no file arguments");
    const uint64_t frames =
        a.options.count("--frames") ? parseCount("--frames", a.options.at("--frames")) : 100000;
    const uint64_t seed = a.options.count("--seed") ? parseCount("--seed", a.options.at("--seed")) : 1;
    // The first memory sample is taken at frame frames / 10. With 9 frames that is frame 0, which
    // the loop never reaches, and the growth would be measured from zero.
    if (frames < 10) throw UsageError("--frames: a soak runs 10 frames or more");
    engine::WorldOptions o;
    o.content = engine::Content::load(contentRoot(a));
    if (a.options.count("--save")) o.store = engine::SqliteStore::open(a.options.at("--save"));
    o.seed = seed;
    if (o.content->scenes().empty()) throw std::runtime_error("the scene list is empty");
    const int sceneCount = static_cast<int>(o.content->scenes().size());
    engine::World world(std::move(o));
    // Every scene is built once before the run, so what the content keeps after a scene's first
    // load (its parsed files, templates and assets) is in place before memory is measured.
    for (const auto& s : world.content().scenes()) {
        // A scene that cannot be loaded ends the soak here with status 1. During the random run
        // the same failure is only logged. The three frames let each scene run briefly before the
        // next replaces it.
        if (auto err = world.loadSceneNow(s.name)) throw std::runtime_error(*err);
        for (int i = 0; i < 3; ++i) world.frame(1.0f / 60.0f);
    }
    // Drops the log lines of the warm-up, so they take no part in the memory measured later.
    platform::Log::clear();
    if (auto err = world.loadSceneNow(world.content().scenes().front().name)) throw std::runtime_error(*err);

    using platform::KeyCode;
    // The order matters: the hold and release branches pick from index 7 on (UpArrow to E, 9 of
    // the 16 keys), so the movement keys and E can stay down while Escape, G and the others before
    // them are only pressed.
    const KeyCode keys[] = {KeyCode::Escape,    KeyCode::G,         KeyCode::F10,        KeyCode::R,
                            KeyCode::T,         KeyCode::Space,     KeyCode::Return,     KeyCode::UpArrow,
                            KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::W,
                            KeyCode::A,         KeyCode::S,         KeyCode::D,          KeyCode::E};
    // A generator of the soak's own, started from the same seed as the world, so a seed gives the
    // same sequence of random draws again.
    std::mt19937_64 rng(seed);
    // Gives 0 to n - 1; n must not be 0.
    auto below = [&rng](uint64_t n) { return rng() % n; };
    // No input was set in the options, so this relies on the world having a scripted input by
    // default.
    engine::ScriptedInput& input = *world.scriptedInput();
    std::set<std::string> visited;
    uint64_t taps = 0, presses = 0, changes = 0, moves = 0;
    std::string scene = world.activeSceneName();
    double sceneSince = 0;
    long firstTenthKb = 0;
    const float dt = 1.0f / 60.0f;
    const auto began = std::chrono::steady_clock::now();
    for (uint64_t f = 1; f <= frames; ++f) {
        // The roll and the position are drawn every frame, used or not. Of 1000 values, 40 tap, 10
        // press, 10 hold, 10 release and 80 move the pointer; the other 850 do nothing. 100000
        // frames thus give about 4000 taps. Braced initialisation evaluates x before y, which
        // keeps the sequence fixed for a seed.
        const uint64_t r = below(1000);
        const platform::Vector2 at{static_cast<float>(below(1280)), static_cast<float>(below(720))};
        if (r < 40) {
            input.tap(at);
            ++taps;
        } else if (r < 50) {
            input.pressKey(keys[below(std::size(keys))]);
            ++presses;
        } else if (r < 60) {
            // Holds and releases are drawn independently, so a key may be held twice or released
            // while up. They are not in the printed counts.
            input.holdKey(keys[7 + below(9)]);
        } else if (r < 70) {
            input.releaseKey(keys[7 + below(9)]);
        } else if (r < 150) {
            input.setPointer(at);
            ++moves;
        }
        world.frame(dt);
        const double now = world.timeState().unscaledTime;
        // Also sees the random jumps made below: after one, scene still has the old name, so the
        // next frame counts the change and restarts the minute. A jump to the same scene is not
        // counted.
        if (world.activeSceneName() != scene) {
            scene = world.activeSceneName();
            sceneSince = now;
            ++changes;
        } else if (now - sceneSince > 60.0 || world.quitRequested()) {
            // Moved on as a player would (a quit ends nothing here: the game starts again).
            world.clearQuitRequest();
            // May pick the current scene again, which then simply restarts.
            const int next = static_cast<int>(below(static_cast<uint64_t>(sceneCount)));
            if (auto err = world.loadSceneNow(world.content().scenes()[static_cast<size_t>(next)].name))
                platform::log("soak: " + *err);
            // Reset even when the load failed, so a broken scene is tried at most about once a
            // minute and does not fill the log, unless the game asks to quit.
            sceneSince = now;
        }
        visited.insert(scene);
        if (f % 1024 == 0) {
            // What the world records for scenarios to read (the log, played clips, links,
            // captures, physics events) a soak does not read: it is dropped, so that it does not
            // count as growth.
            engine::forgetRecords(world);
        }
        // With 100000 frames this is frame 10000, when the caches and pools that fill early in
        // play have had time to settle.
        if (f == frames / 10) firstTenthKb = residentKb();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Read straight after the loop while the world still exists, so the number covers the live
    // game.
    const long lastKb = residentKb();
    const long growth = lastKb - firstTenthKb;
    // The casts match %llu, as uint64_t is not unsigned long long on every platform. The time is
    // held above zero so that a very short run cannot divide by it.
    std::printf(
        "soak: %llu frames (seed %llu) in %.1f s: %.0f frames/s; %zu of %d scenes visited, %llu scene "
        "changes, %llu taps, %llu key presses, %llu pointer moves\n",
        static_cast<unsigned long long>(frames), static_cast<unsigned long long>(seed), seconds,
        static_cast<double>(frames) / std::max(seconds, 1e-9), visited.size(), sceneCount,
        static_cast<unsigned long long>(changes), static_cast<unsigned long long>(taps),
        static_cast<unsigned long long>(presses), static_cast<unsigned long long>(moves));
    std::printf("soak: resident memory %ld KB after the first tenth, %ld KB at the end: %+ld KB\n",
                firstTenthKb, lastKb, growth);
    if (a.options.count("--max-growth")) {
        const long limit = static_cast<long>(parseCount("--max-growth", a.options.at("--max-growth")));
        // Reaching the limit already fails: with a limit of 5000 KB, a growth of 5000 fails and
        // 4999 passes. A limit of 0 therefore fails also when memory stayed level, and passes only
        // when it shrank.
        if (growth >= limit) {
            std::printf("soak: FAIL memory grew by %ld KB (limit %ld KB)\n", growth, limit);
            return 1;
        }
    }
    return 0;
}

// Builds every scene (or one file) in a scratch world and throws the result away.
int check(const Args& a) {
    // content stays shared with the world, so it can still be used here after the options have
    // been moved.
    auto content = engine::Content::load(contentRoot(a));
    engine::WorldOptions o;
    o.content = content;
    engine::World world(std::move(o));
    int errors = 0, checked = 0;
    // An error in a file several scenes share (a template) is the same error for each: shown once.
    std::set<std::string> shown;
    auto report = [&](const std::exception& e) {
        // Counted even when the message was shown before, so the total can be higher than the
        // number of lines printed.
        ++errors;
        if (shown.insert(e.what()).second) std::cout << platform::Log::escape(e.what()) << '\n';
    };
    // A scene that builds is also held to what its mission rules need (each missing piece told),
    // and every vehicle the player can drive in it must answer the keyboard.
    auto checkDoc = [&](const std::string& label, auto&& getDoc,
                        const std::function<void(const engine::StagedScene&)>& built = {}) {
        ++checked;
        try {
            // The document is fetched inside the try block, so a file that does not parse is
            // reported like one that does not build, and the check goes on to the next.
            const engine::yaml::Document& doc = getDoc();
            // Filled while the scene is built and used afterwards to say where in the file a
            // missing piece belongs.
            engine::ComponentPlaces places;
            auto staged = engine::SceneLoader::build(world, doc, label, &places);
            // Has to run before the staged scene is discarded, as it looks at the scene's
            // components.
            if (built) built(*staged);
            std::vector<std::string> missing = engine::missingSceneNeeds(*staged, places);
            for (std::string& gap : cli::drivingKeyGaps(*staged, places)) missing.push_back(std::move(gap));
            // The findings are plain strings by now and outlive the scene.
            engine::SceneLoader::discard(world, *staged);
            // One error for the file, however many pieces are missing from it.
            if (!missing.empty()) ++errors;
            for (const std::string& m : missing)
                if (shown.insert(m).second) std::cout << platform::Log::escape(m) << '\n';
        } catch (const std::exception& e) {
            report(e);
        }
    };
    // Animator controllers are checked on their own, not as scenes.
    auto checkController = [&](auto&& load) {
        // Runs any loader that reports by throwing, so the models further down are checked through
        // it too.
        ++checked;
        try {
            load();
        } catch (const std::exception& e) {
            report(e);
        }
    };
    if (!a.positional.empty()) {
        for (const auto& path : a.positional) {
            // The folder's name decides how a single file is read: animators/walk.yaml is compiled
            // as a controller named "walk", and a file in another folder is built as a scene.
            if (fs::path(path).parent_path().filename() == "animators") {
                checkController([&] {
                    engine::compileAnimatorController(engine::yaml::parseFile(path),
                                                      fs::path(path).stem().string());
                });
                continue;
            }
            // Lives outside the lambda because checkDoc works on a reference to it until the scene
            // is discarded.
            std::optional<engine::yaml::Document> doc;
            // Named as the file names itself (its `scene:` or its file name).
            checkDoc("", [&]() -> const engine::yaml::Document& {
                doc.emplace(engine::yaml::parseFile(path));
                return *doc;
            });
        }
    } else {
        // The scenes the mission menu plays (as many as it lists, from its first mission's number)
        // must be missions: each holds a mission controller.
        const auto& scenes = content->scenes();
        // 0 while the scene has not been built, 1 when it holds a mission controller, 2 when it
        // does not. A scene that fails to build keeps its 0 and is not blamed a second time below.
        std::vector<char> isMission(scenes.size(), 0);
        size_t listedMissions = 0;
        for (size_t i = 0; i < scenes.size(); ++i)
            checkDoc(
                scenes[i].name,
                [&]() -> const engine::yaml::Document& { return content->document(scenes[i].file); },
                [&](const engine::StagedScene& staged) {
                    isMission[i] = engine::holdsMissionController(staged) ? 1 : 2;
                    engine::forEachComponent(staged, [&](platform::Component& c) {
                        // Where several menus exist, the one with the most entries sets how many
                        // scenes must be missions.
                        if (auto* menu = dynamic_cast<game::LevelSelection*>(&c))
                            listedMissions = std::max(listedMissions, menu->Buttons_Textures.size());
                    });
                });
        // Scene indices from here on are missions counted from 1, so the scene at first + 2 plays
        // mission 3. Both bounds in the loop are needed, because the menu may list more missions
        // than there are scenes.
        const size_t first = game::MenuManger::kMissionSceneOffset;
        for (size_t i = first; i < scenes.size() && i < first + listedMissions; ++i) {
            if (isMission[i] != 2) continue;  // a mission, or already refused for another error
            ++errors;
            std::cout << content->document(scenes[i].file).fileName() << ":1:1: the scene \""
                      << scenes[i].name << "\" plays mission " << i - first + 1
                      << " of the mission menu but holds no mission "
                      << "controller (GameManager)\n";
        }
        // Shared templates, each as a scene that uses it.
        std::error_code ec;
        // With the error code, a missing templates folder gives an empty iteration instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(content->root() + "/templates", ec)) {
            if (entry.path().extension() != ".yaml") continue;
            const std::string name = entry.path().stem().string();
            std::optional<engine::yaml::Document> doc;
            checkDoc("templates/" + name, [&]() -> const engine::yaml::Document& {
                // A template called "car" is wrapped in a one-object scene that only refers to it.
                // The template's own path is passed as the file name, so errors found in the
                // wrapper are told against the template.
                doc.emplace(engine::yaml::parse("objects:\n  - template: \"" + name + "\"\n",
                                                content->root() + "/templates/" + name + ".yaml"));
                return *doc;
            });
        }
        for (const auto& name : engine::animatorControllerNames(*content))
            checkController([&] { engine::loadAnimatorController(*content, name); });
        // Every listed model is read from its file, also one no scene names yet.
        for (const auto& asset : content->assets())
            if (asset->type().name == "Model")
                checkController([&] { content->findAsset(asset->name(), asset->type()); });
    }
    std::cout << checked << " file" << (checked == 1 ? "" : "s") << " checked, " << errors
              << " with errors\n";
    // Any error gives status 1, whatever their number, since an exit status could not hold a large
    // count.
    return errors ? 1 : 0;
}

// The progress keys of both games, one a line.
int listKeys() {
    // Follows the order of the key schema and needs neither content nor a save.
    for (const game::KeyInfo& k : game::keySchema()) {
        const char* type = k.type == platform::KeyType::Int     ? "int"
                           : k.type == platform::KeyType::Float ? "float"
                                                                : "string";
        std::string empty(game::emptyValue(k.type));
        // Quoted so that the empty string can be seen in the line.
        if (k.type == platform::KeyType::String) empty = "\"\"";
        std::cout << k.name << ": " << type << " (absent: " << empty << ") " << k.meaning << '\n';
    }
    return 0;
}

int list(const Args& a) {
    // "keys" is tested before the type names, so it always means the progress keys.
    if (!a.positional.empty() && a.positional.front() == "keys") return listKeys();
    const auto& reg = platform::Registry::instance();
    bool any = false;
    for (const platform::TypeInfo* t : reg.types()) {
        // Only the first positional argument is used, and it must equal the type's name exactly.
        if (!a.positional.empty() && a.positional.front() != t->name) continue;
        any = true;
        const char* kind =
            t->typeKind == platform::TypeKind::Asset ? "asset" : (t->isBehaviour ? "behaviour" : "component");
        std::cout << t->name << " (" << kind << ")\n";
        for (const auto& f : t->fields) std::cout << "  field " << f.name << ": " << f.type->name << '\n';
        for (const auto& op : t->ops) {
            std::string params;
            for (const auto* p : op.params) params += (params.empty() ? "" : ", ") + p->name;
            std::cout << "  op " << op.name << "(" << params << ")\n";
        }
        // Statics are kept in one flat list that names their owner, so the list is searched again
        // for each type printed.
        for (const auto& s : reg.statics())
            if (s.owner == t->name) std::cout << "  static " << s.name << ": " << s.type->name << '\n';
        if (t->holdsSceneToNeeds) std::cout << "  mission controller\n";
        for (const auto& need : t->sceneNeeds) {
            // Collects the conditions under which the need applies. An empty list adds nothing to
            // the line.
            std::vector<std::string> limits;
            auto names = [](const char* head, const std::vector<std::string>& list) {
                std::string out = head;
                // Comparing addresses finds the first element: it follows a space and the others a
                // comma, so head "in" with A and B gives "in A, B".
                for (const auto& n : list) out += (&n == &list.front() ? " " : ", ") + n;
                return out;
            };
            if (!need.onlyIn.empty()) limits.push_back(names("in", need.onlyIn));
            if (!need.notIn.empty()) limits.push_back(names("not in", need.notIn));
            if (!need.ownTags.empty()) limits.push_back(names("when tagged", need.ownTags));
            if (!need.sceneHolds.empty()) limits.push_back("in a scene with a " + need.sceneHolds);
            if (!need.unless.empty()) limits.push_back("unless " + need.unless + " is set");
            std::string where;
            // Joins the conditions into one bracket, as in " (in A, B; unless x is set)". The
            // bracket is closed only when one was opened.
            for (const auto& l : limits) where += (where.empty() ? " (" : "; ") + l;
            if (!where.empty()) where += ")";
            std::cout << "  needs " << engine::describeNeed(need) << where << ": " << need.why << '\n';
        }
    }
    // An empty registry without a name to look for is not an error; only a name that matched
    // nothing is.
    if (!any && !a.positional.empty()) {
        std::cerr << "streetline: no registered type \"" << a.positional.front() << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace

// The entry point, and the place where exceptions from the commands become exit statuses, so the
// command functions can simply throw.
int runCli(int argc, char** argv) {
    try {
        // Looked for before parsing, so --help works anywhere, even beside an unknown option or
        // without a command. The first of --help, -h and --version on the line wins.
        for (int i = 1; i < argc; ++i) {
            const std::string s = argv[i];
            if (s == "--help" || s == "-h") {
                std::cout << helpText();
                return 0;
            }
            if (s == "--version") {
                std::cout << "streetline " STREETLINE_VERSION "\n";
                return 0;
            }
        }
        const Args a = parse(argc, argv);
        registerAll();
        if (a.command == "play") return play(a);
        if (a.command == "run") return run(a);
        if (a.command == "check") return check(a);
        if (a.command == "soak") return soak(a);
        if (a.command == "list") return list(a);
        // Reached when only options were given, or nothing at all.
        if (a.command.empty()) throw UsageError("no command given");
        throw UsageError("unknown command \"" + a.command + "\"");
    } catch (const UsageError& e) {
        // This handler stands before the one for std::exception, which would otherwise take usage
        // errors as well and turn their status 2 into 1.
        std::cerr << "streetline: " << e.what() << "\n(see streetline --help)\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "streetline: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace streetline
