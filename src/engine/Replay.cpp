/*
 * Records a played session as a start state, the input of each frame and periodic world digests,
 * and plays it back while checking that the world comes out the same. While recording, a scene
 * load opens a session, the input tap takes a digest before it polls, and the frame's start stores
 * the polled input with its frame time. Saving adds a last digest and writes the input file, then
 * the YAML scenario that names it. For playing, the start is put back before the scene loads; each
 * frame then gets its recorded input and runs between digest checks. Digests must stand at the
 * same place between frames on both sides.
 */
#include "engine/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/Files.h"
#include "engine/GhostFiles.h"
#include "engine/HeadlessServices.h"
#include "engine/MemoryStore.h"
#include "engine/Scenario.h"
#include "engine/render/HeadlessRender.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiService.h"

#ifndef STREETLINE_VERSION
#define STREETLINE_VERSION "0.0.0"
#endif

namespace engine {

namespace fs = std::filesystem;

std::string gameVersion() {
    return STREETLINE_VERSION;
}

// Xors in and multiplies one byte at a time over all paths and contents. The list is sorted
// because directory iteration has no fixed order, and paths are relative with forward slashes so
// that the folder's own location does not matter. A root that cannot be listed gives the hash of
// no files, not an error.
std::string contentHash(const std::string& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
    std::sort(files.begin(), files.end());
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint8_t>(p[i])) * 1099511628211ull;
    };
    std::vector<char> buf(1 << 16);
    for (const std::string& f : files) {
        // The extra byte is the string's terminating null. It parts the name from the contents, so
        // a file "ab" holding "c" and a file "a" holding "bc" feed different bytes.
        mix(f.data(), f.size() + 1);
        std::ifstream in(fs::path(root) / f, std::ios::binary);
        // The last read comes up short and puts the stream in a failed state, but gcount still
        // holds what arrived, so the tail is mixed in before the loop ends. A file that cannot be
        // opened adds only its name.
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            mix(buf.data(), static_cast<size_t>(in.gcount()));
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

std::string replayInputPath(const std::string& scenarioPath) {
    fs::path p(scenarioPath);
    // Other endings are kept: "a/run.1" becomes "a/run.1.input".
    if (p.extension() == ".yaml" || p.extension() == ".yml") p.replace_extension();
    return p.string() + ".input";
}

namespace {

// Makes a double-quoted YAML scalar that stays on one line: a newline becomes \x0a. Bytes from
// 0x80 up pass through unchanged, which keeps UTF-8 sequences whole.
std::string yamlQuoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // Plain char may be signed, and a byte of 0x80 or more would then be negative and be
        // escaped as a control character.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A float as YAML text that reads back as the same float (and as a float: it has a point).
std::string floatText(float f) {
    if (!std::isfinite(f)) return f != f ? ".nan" : f > 0 ? ".inf" : "-.inf";
    char b[32];
    // Nine significant digits are enough to tell any two floats apart.
    std::snprintf(b, sizeof b, "%.9g", f);
    std::string s = b;
    // 2.0 prints as "2" and would be read back as an int, so it gets ".0". A text such as "1e+10"
    // is left alone for its e.
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

// Gives one indented line for each key, to stand below `prefs:`. Strings are quoted even when they
// look like numbers, because openReplayScenario tells types apart by the text: 5 is an int, "5" a
// string.
std::string storeText(const platform::KeyValueStore& store) {
    std::string out;
    for (const std::string& key : store.keys()) {
        out += "  " + yamlQuoted(key) + ": ";
        switch (store.typeOf(key)) {
            case platform::KeyType::Int:
                out += std::to_string(store.getInt(key));
                break;
            case platform::KeyType::Float:
                out += floatText(store.getFloat(key));
                break;
            default:
                out += yamlQuoted(store.viewString(key));
                break;
        }
        out += "\n";
    }
    return out;
}

// Copies the registered statics by full name, so that they can be found again in another run where
// their addresses differ. Enums are kept as Int, by their number.
std::vector<ReplayStatic> saveStatics() {
    std::vector<ReplayStatic> out;
    for (const platform::StaticInfo& s : platform::Registry::instance().statics()) {
        ReplayStatic st;
        st.name = s.fullName;
        // Enums are read through getEnum below and need no boxed value. The test of box keeps a
        // type without that function from being called through null.
        const platform::Value v = s.type->kind == platform::Kind::Enum ? platform::Value()
                                  : s.type->box                        ? s.type->box(s.address)
                                                                       : platform::Value();
        switch (s.type->kind) {
            case platform::Kind::Bool:
                st.kind = ReplayStatic::Bool;
                st.intValue = v.to<bool>().value_or(false);
                break;
            case platform::Kind::Int:
                st.kind = ReplayStatic::Int;
                st.intValue = v.to<int64_t>().value_or(0);
                break;
            case platform::Kind::Enum:
                st.kind = ReplayStatic::Int;
                st.intValue = s.type->getEnum(s.address);
                break;
            case platform::Kind::Float:
                st.kind = ReplayStatic::Float;
                st.floatValue = v.to<float>().value_or(0.0f);
                break;
            case platform::Kind::String:
                st.kind = ReplayStatic::String;
                st.stringValue = v.to<std::string>().value_or("");
                break;
            default:
                continue;  // references point into the scene that went; they read as empty
        }
        out.push_back(std::move(st));
    }
    return out;
}

void restoreStatics(const std::vector<ReplayStatic>& statics) {
    for (const ReplayStatic& st : statics) {
        const platform::StaticInfo* s = platform::Registry::instance().findStatic(st.name);
        if (!s) {
            platform::log("replay: the game has no static " + st.name + " (left as it is)");
            continue;
        }
        // Goes by the kind registered now, not the saved one: a number saved as Int from an enum
        // therefore still reaches setEnum.
        switch (s->type->kind) {
            case platform::Kind::Bool:
                s->type->unbox(s->address, platform::Value(st.intValue != 0));
                break;
            case platform::Kind::Int:
                s->type->unbox(s->address, platform::Value(st.intValue));
                break;
            case platform::Kind::Enum:
                s->type->setEnum(s->address, st.intValue);
                break;
            case platform::Kind::Float:
                s->type->unbox(s->address, platform::Value(st.floatValue));
                break;
            case platform::Kind::String:
                s->type->unbox(s->address, platform::Value(st.stringValue));
                break;
            default:
                break;
        }
    }
}

}  // namespace

// ---- recording ------------------------------------------------------------------------------

struct ReplayRecorder::Session {
    ReplayStart start;
    std::string scene;      // filled in at the first frame (the load names it after its systems hear)
    std::string sceneFile;  // the scene file it was loaded from, or "" for a scene of the list
    std::string prefs;
    ReplayWriter writer;
    // Becomes the scenario's `frame:` value; 0 until a frame is stored.
    float firstFrame = 0;
    bool pending = true;  // no frame yet: the first digest (the loaded scene) is still to come
    double digestSeconds = 0;
    explicit Session(const ReplayStart& s) : start(s), writer(s) {}
};

// Stands between the world and its real input source. Its poll digests the world before the inner
// backend changes the input state, then keeps the result for beginFrame to store. It holds a plain
// reference, so the recorder must outlive the backend.
class ReplayRecorder::Tap final : public platform::InputBackend {
  public:
    Tap(ReplayRecorder& r, std::unique_ptr<platform::InputBackend> inner) : r_(r), inner_(std::move(inner)) {}
    void poll(platform::InputState& state) override {
        // No world is known before the first scene load or frame, and there is nothing to digest
        // then.
        if (r_.world_) r_.beforeFrame(*r_.world_);
        inner_->poll(state);
        r_.polled(state);
    }

  private:
    ReplayRecorder& r_;
    std::unique_ptr<platform::InputBackend> inner_;
};

ReplayRecorder::ReplayRecorder(Options options) : options_(std::move(options)) {
    // Hashed once here and not at save, so a recording names the content as it was when the
    // recorder was made.
    if (!options_.contentRoot.empty()) contentHash_ = contentHash(options_.contentRoot);
}
ReplayRecorder::~ReplayRecorder() = default;

std::unique_ptr<platform::InputBackend> ReplayRecorder::tap(std::unique_ptr<platform::InputBackend> inner) {
    return std::make_unique<Tap>(*this, std::move(inner));
}

// Opens a new session and drops the one kept since the previous load; a recording that has its
// first digest keeps running. The start gathers what a replay could not get from the scene and the
// inputs alone, such as the clock, random state, statics, store and ghost runs.
void ReplayRecorder::sceneChanged(World& world) {
    world_ = &world;
    ReplayStart s;
    s.clock = world.saveClock();
    s.random = world.random().state();
    s.cursorVisible = world.inputState().cursorVisible;
    s.cursorLock = world.inputState().cursorLock;
    s.screenWidth = world.screenWidth();
    s.screenHeight = world.screenHeight();
    s.statics = saveStatics();
    if (HeadlessRender* render = headlessRender(world)) s.qualityLevel = render->qualityLevel();
    // The ghost runs the game may read come from the data folder: kept with the start.
    if (GhostFiles* g = ghostFiles(world)) {
        s.ghostsShown = g->shown();
        // Runs already in memory win over files of the same name. The map also sorts them, so
        // directory order does not show in the recording, and files that read as empty are left
        // out.
        std::map<std::string, std::string> runs(g->runs().begin(), g->runs().end());
        std::error_code ec;
        if (!g->folder().empty())
            for (auto it = fs::directory_iterator(g->folder(), ec); !ec && it != fs::directory_iterator();
                 it.increment(ec))
                if (it->path().extension() == ".ghost" && !runs.count(it->path().stem().string()))
                    if (std::string bytes = g->read(it->path().stem().string()); !bytes.empty())
                        runs.emplace(it->path().stem().string(), std::move(bytes));
        s.ghosts.assign(runs.begin(), runs.end());
    }
    sinceLoad_ = std::make_unique<Session>(s);
    sinceLoad_->prefs = storeText(world.store());
    // Taken and cleared in one step, so a name given to loadingFile holds for one load only.
    sinceLoad_->sceneFile = std::exchange(loadingFile_, {});
    if (recording_ && recording_->pending) {
        // Started before any frame of the last scene: it starts at this load instead.
        recording_ = std::make_unique<Session>(*sinceLoad_);
    }
}

void ReplayRecorder::start() {
    if (recording_ || !sinceLoad_) return;
    // Copies the frames played since the load as well, since a replay has to begin at a load.
    recording_ = std::make_unique<Session>(*sinceLoad_);
}

// Digests the world at most once per call and gives the result to both sessions. A session that is
// still pending gets it whatever the time, so the loaded scene itself is checked before its first
// frame.
void ReplayRecorder::beforeFrame(World& world) {
    const double now = world.timeState().unscaledTime;
    // The slack counts a time that rounding left just short of the mark as due, such as
    // 2.9999999999 for 3.
    const bool due = now + 1e-9 >= nextDigest_;
    const bool pending = (sinceLoad_ && sinceLoad_->pending) || (recording_ && recording_->pending);
    if (!due && !pending) return;
    const WorldDigest wd = digestWorld(world);
    // Worked out from the current time rather than by adding one step, so a long frame leaves no
    // backlog: with a step of 1 and now at 3.7, the next digest is due at (3 + 1) * 1 = 4.
    if (due) nextDigest_ = (std::floor(now / options_.digestEvery + 1e-9) + 1) * options_.digestEvery;
    for (Session* s : {sinceLoad_.get(), recording_.get()}) {
        if (!s) continue;
        if (s->pending) {
            s->scene = world.activeSceneName();
            s->pending = false;
        } else if (!due) {
            // Here the digest was needed only by the other session, which was pending.
            continue;
        }
        ReplayDigest d;
        // The count of frames stored so far gives the digest its place: 0 means the scene as
        // loaded, before any frame.
        d.frames = s->writer.frameCount();
        d.seconds = now;
        d.total = wd.total;
        d.slots = wd.slots;
        s->writer.digest(d);
    }
}

// Stores the frame that is about to run. The poll has to come before this call, or the frame would
// carry the previous input. Pending sessions are passed over, because their first record has to be
// the digest of the loaded scene.
void ReplayRecorder::beginFrame(World& world) {
    world_ = &world;
    ReplayFrame f;
    f.dt = world.timeState().unscaledDeltaTime;
    f.input = polled_;
    f.screenWidth = world.screenWidth();
    f.screenHeight = world.screenHeight();
    for (Session* s : {sinceLoad_.get(), recording_.get()}) {
        if (!s || s->pending) continue;
        if (s->writer.frameCount() == 0) s->firstFrame = f.dt;
        s->writer.frame(f);
    }
}

// An answer belongs to the frame stored last: playFrame collects the answers that follow a frame
// before it runs that frame. Without a stored frame there is nothing to attach it to, and it is
// dropped.
void ReplayRecorder::captureAnswered(const std::string& fileName, bool taken) {
    for (Session* s : {sinceLoad_.get(), recording_.get()})
        if (s && !s->pending && s->writer.frameCount() > 0) s->writer.captureAnswer(fileName, taken);
}

size_t ReplayRecorder::bytes() const {
    const Session* s = recording_ ? recording_.get() : sinceLoad_.get();
    return s ? s->writer.bytes() : 0;
}

uint64_t ReplayRecorder::frames() const {
    const Session* s = recording_ ? recording_.get() : sinceLoad_.get();
    return s ? s->writer.frameCount() : 0;
}

// The closing digest goes into a copy of the writer, so the session since the load can go on and
// be saved again later. Errors return before the recording is ended, which leaves it running for
// another try.
std::string ReplayRecorder::save(World& world, const std::string& path, Since since) {
    Session* s = since == Since::SceneLoad || !recording_ ? sinceLoad_.get() : recording_.get();
    if (since == Since::RecordingStart && !recording_) return "no recording runs";
    if (!s || s->pending) return "nothing was played since the scene loaded";
    // The world as the last frame left it.
    ReplayWriter writer = s->writer;
    const WorldDigest wd = digestWorld(world);
    ReplayDigest d;
    d.frames = writer.frameCount();
    d.seconds = world.timeState().unscaledTime;
    d.total = wd.total;
    d.slots = wd.slots;
    writer.digest(d);
    const std::string inputPath = replayInputPath(path);
    const std::string bytes = writer.finish();
    std::ostringstream y;
    y << "# A recorded session: `streetline run` plays it again headless, checking the world every second\n"
         "# against the recording; `streetline play --replay` watches it in a window.\n";
    y << "description: "
      << yamlQuoted("recorded by streetline " + gameVersion() + ": " + std::to_string(writer.frameCount()) +
                    " frames from the load of " + s->scene)
      << "\n";
    y << "replay: {version: " << yamlQuoted(gameVersion()) << ", content: " << yamlQuoted(contentHash_)
      << ", input: " << yamlQuoted(fs::path(inputPath).filename().string()) << "}\n";
    if (s->sceneFile.empty())
        y << "scene: " << yamlQuoted(s->scene) << "\n";
    else
        y << "file: " << yamlQuoted(s->sceneFile) << "\n";
    y << "seed: " << options_.seed << "\n";
    // Falls back to 1/60 s when no frame is stored or the first one took no time, so the
    // scenario's step is above zero.
    y << "frame: " << floatText(s->firstFrame > 0 ? s->firstFrame : 1.0f / 60.0f) << "\n";
    // An empty store is written as {} so that it reads as an empty mapping and not as null.
    y << "prefs:" << (s->prefs.empty() ? " {}\n" : "\n" + s->prefs);
    y << "steps:\n  - replay: all\n";
    std::error_code ec;
    if (const fs::path dir = fs::path(path).parent_path(); !dir.empty()) fs::create_directories(dir, ec);
    // The input file goes first, so the scenario appears after the file it names. Each is written
    // to a .part file beside its target and then renamed, which leaves an older file in place
    // while the new one is being written.
    for (const auto& [file, text] : {std::pair{inputPath, bytes}, std::pair{path, y.str()}}) {
        const std::string tmp = file + ".part";
        {
            // The inner block ends the stream's life, and so flushes and closes it, before the
            // rename.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            if (!out) return "could not write " + tmp;
        }
        fs::rename(tmp, file, ec);
        if (ec) return "could not write " + file + ": " + ec.message();
    }
    // Saving the session since the load ends nothing, not even a recording that runs beside it.
    if (s == recording_.get()) recording_.reset();
    return "";
}

// ---- playing --------------------------------------------------------------------------------

void ReplayInput::poll(platform::InputState& state) {
    const bool visible = state.cursorVisible;
    const auto lock = state.cursorLock;
    state = next_;
    state.cursorVisible = visible;
    state.cursorLock = lock;
}

ReplayPlayback::ReplayPlayback(const std::string& inputPath) : name_(inputPath) {
    try {
        bytes_ = readRegularFile(inputPath, kReplayMaxFileBytes);
    } catch (const std::exception& e) {
        // Any failure to read becomes a ReplayError that names the file, so callers have one type
        // to catch.
        throw ReplayError(inputPath + ": " + e.what());
    }
    {
        // This first pass runs to the end, so a damaged record is met before any world is touched,
        // and the counts are known before playing starts.
        ReplayReader check(bytes_, name_);
        start_ = check.start();
        for (ReplayReader::Next n; (n = check.next()) != ReplayReader::Next::End;)
            if (n == ReplayReader::Next::Digest) digestSeconds_.push_back(check.digest().seconds);
        frameCount_ = check.frames();
    }
    reader_ = std::make_unique<ReplayReader>(bytes_, name_);
    // The reader stays one record ahead: pending_ is the kind of the record read but not yet
    // handled, which lets done() tell the end without reading.
    pending_ = reader_->next();
}

// The caller owns the backend and input_ only borrows it, so it has to stay alive for as long as
// frames are played. If this is not called, playFrame runs frames without handing over their
// input.
std::unique_ptr<platform::InputBackend> ReplayPlayback::input() {
    auto in = std::make_unique<ReplayInput>();
    input_ = in.get();
    return in;
}

void ReplayPlayback::applyStart(World& world) {
    // The callback captures this, so the playback must outlive its use by the renderer. An answer
    // is used up only when its name matches the front of the queue; another name leaves the queue
    // as it is.
    if (HeadlessRender* render = headlessRender(world))
        render->setCaptureFileCheck([this](const std::string& name) {
            if (!answers_.empty() && answers_.front().first == name) {
                const bool taken = answers_.front().second;
                answers_.pop_front();
                return taken;
            }
            return false;  // the recording's front end was not asked: nothing was taken
        });
    const ReplayStart& s = start_;
    world.restoreClock(s.clock);
    world.random().setState(s.random);
    restoreStatics(s.statics);
    world.inputState().cursorVisible = s.cursorVisible;
    world.inputState().cursorLock = s.cursorLock;
    world.setScreenSize(s.screenWidth, s.screenHeight);
    if (HeadlessRender* render = headlessRender(world)) render->restoreQualityLevel(s.qualityLevel);
    if (GhostFiles* g = ghostFiles(world)) {
        // Has to stay ahead of the writes below, so that no folder is set when the recorded runs
        // go in.
        g->setFolder("");  // kept in memory: a replay leaves the data folder alone
        g->setShown(s.ghostsShown);
        for (const auto& [race, bytes] : s.ghosts) g->write(race, bytes);
    }
}

// Works through the digests that stand next and stops at a frame, an answer or the end. A second
// call straight after finds none left and does nothing.
void ReplayPlayback::checkDigests(World& world) {
    while (pending_ == ReplayReader::Next::Digest) {
        const ReplayDigest& want = reader_->digest();
        const WorldDigest seen = digestWorld(world);
        ++digestsChecked_;
        // The totals decide whether the worlds agree; the slots serve to name the first place
        // where they part.
        if (seen.total != want.total) {
            char whenText[96];
            std::snprintf(whenText, sizeof whenText,
                          "the world differs from the recording at %.0f s (after %llu frames): ",
                          std::floor(want.seconds + 1e-6), static_cast<unsigned long long>(want.frames));
            const std::string when = whenText;
            // Only the common length can be compared slot by slot. With 5 slots seen, 7 wanted and
            // the first 5 equal, n is 5 and the message names slot 4 as the last one that matched.
            const size_t n = std::min(seen.slots.size(), want.slots.size());
            for (size_t i = 0; i < n; ++i)
                if (seen.slots[i] != want.slots[i]) throw ReplayMismatch(when + digestSlotName(world, i));
            if (seen.slots.size() > want.slots.size())
                throw ReplayMismatch(when + "the replay has more, from " + digestSlotName(world, n));
            if (seen.slots.size() < want.slots.size())
                throw ReplayMismatch(when + "the replay has less after " +
                                     (n ? digestSlotName(world, n - 1) : std::string("the start")));
            throw ReplayMismatch(when + "a value whose short hash agrees (no one field can be named)");
        }
        pending_ = reader_->next();
    }
}

// The check after the run reports a mismatch with the frame that led to it, and lets the result
// turn false right after the last frame instead of one call later.
bool ReplayPlayback::playFrame(World& world, const std::function<void(float)>& runFrame) {
    checkDigests(world);
    // Answers stand only after a frame; any other place (a damaged file) leaves them unused.
    while (pending_ == ReplayReader::Next::Answer) {
        pending_ = reader_->next();
        checkDigests(world);
    }
    if (done()) return false;
    // Copied first, because reading the answers below moves the reader on to the next record.
    last_ = reader_->frame();
    // Answers the game did not ask for in the previous frame must not serve this one. The
    // recording holds them after their frame, but the game asks during it, so they are read ahead
    // here.
    answers_.clear();
    while ((pending_ = reader_->next()) == ReplayReader::Next::Answer) answers_.push_back(reader_->answer());
    if (input_) input_->set(last_.input);
    if (last_.screenWidth != world.screenWidth() || last_.screenHeight != world.screenHeight()) {
        // As a window that was resized between frames: the UI is laid out for it at once.
        world.setScreenSize(last_.screenWidth, last_.screenHeight);
        if (auto* ui = dynamic_cast<platform::UiService*>(
                world.service(platform::serviceKey<platform::UiService>())))
            ui->layout();
    }
    runFrame(last_.dt);
    ++framesPlayed_;
    checkDigests(world);
    return !done();
}

// A replay's start: `replay: {version: V, content: HASH, input: FILE}`. Another version or content
// is refused here unless forced; the input file is read whole (refused with its byte at fault).
std::shared_ptr<ReplayPlayback> openReplayInput(const yaml::Node& r, const std::string& path,
                                                const std::string& root, bool force) {
    if (!r.isMapping()) r.fail("replay: expected {version: V, content: HASH, input: FILE}");
    yaml::Node version, content, input;
    for (auto [k, v] : r.entries()) {
        if (k.scalar() == "version")
            version = v;
        else if (k.scalar() == "content")
            content = v;
        else if (k.scalar() == "input")
            input = v;
        else
            k.fail("replay: unknown key \"" + std::string(k.scalar()) + "\" (version, content, input)");
    }
    // A key that was left out still has its default node, so this one test covers missing,
    // non-scalar and empty values.
    for (const auto& [n, what] :
         {std::pair{version, "version"}, std::pair{content, "content"}, std::pair{input, "input"}})
        if (!n.valid() || !n.isScalar() || n.scalar().empty())
            r.fail(std::string("replay: expected its ") + what);
    if (!force && version.scalar() != gameVersion())
        version.fail("replay: recorded by streetline " + std::string(version.scalar()) + ", this is " +
                     gameVersion() + ": refused (run --force to play it anyway)");
    // Hashing reads the whole content folder, which a forced replay is spared.
    if (!force) {
        const std::string here = contentHash(root);
        if (content.scalar() != here)
            content.fail("replay: recorded on other content (hash " + std::string(content.scalar()) + ", " +
                         root + " hashes to " + here + "): refused (run --force to play it anyway)");
    }
    fs::path file(input.scalar());
    // A relative name is looked up beside the scenario and not in the working directory. As save
    // writes the bare file name, the two files can be moved together.
    if (file.is_relative()) file = fs::path(path).parent_path() / file;
    try {
        return std::make_shared<ReplayPlayback>(file.string());
    } catch (const ReplayError& e) {
        input.fail(std::string("replay: ") + e.what());
    }
}

ReplayScenario openReplayScenario(const std::string& path, const std::string& contentRoot, bool force) {
    std::string file = path;
    std::error_code ec;
    // A folder stands for the replay.yaml inside it.
    if (fs::is_directory(file, ec)) file = (fs::path(file) / "replay.yaml").string();
    const yaml::Document doc = yaml::parseFile(file);
    const yaml::Node top = doc.root();
    if (!top.isMapping() || !top.get("replay").valid()) top.fail("not a replay (it has no `replay:` start)");
    ReplayScenario r;
    r.playback = openReplayInput(top.get("replay"), file, contentRoot, force);
    const yaml::Node scene = top.get("scene"), sceneFile = top.get("file"), seed = top.get("seed");
    // When both keys are given, `scene:` wins and `file:` is not looked at.
    if (scene.isScalar())
        r.scene = std::string(scene.scalar());
    else if (sceneFile.isScalar())
        r.file = std::string(sceneFile.scalar());
    else
        top.fail("a replay starts from `scene:` or `file:`");
    if (seed.valid()) {
        auto s = seed.asInt();
        if (!s || *s < 0) seed.fail("seed: expected a whole number of 0 or more");
        r.seed = static_cast<uint64_t>(*s);
    }
    // Filled from `prefs:` alone, so a key the recording did not have is absent in the replay too.
    r.store = std::make_unique<MemoryStore>();
    if (const yaml::Node prefs = top.get("prefs"); prefs.valid() && !prefs.isNullScalar()) {
        if (!prefs.isMapping()) prefs.fail("prefs: expected {key: value}");
        for (auto [k, v] : prefs.entries()) {
            if (!k.isScalar() || !v.isScalar()) v.fail("prefs: expected key: value");
            const std::string key(k.scalar());
            // The reverse of storeText: 5 becomes an int, 5.0 a float and "5" in quotes a string.
            // The int test comes before the float test because a whole number could be read as a
            // double as well.
            if (!v.quoted() && v.asInt()) {
                // A whole number out of range is refused rather than cut off or turned into a
                // float: 3000000000 fails here.
                if (*v.asInt() < INT32_MIN || *v.asInt() > INT32_MAX)
                    v.fail("prefs: does not fit in 32 bits");
                r.store->setInt(key, static_cast<int32_t>(*v.asInt()));
            } else if (!v.quoted() && v.asDouble()) {
                r.store->setFloat(key, static_cast<float>(*v.asDouble()));
            } else {
                r.store->setString(key, v.scalar());
            }
        }
    }
    return r;
}

// ---- the scenario step ----------------------------------------------------------------------

namespace {

// `replay: all` plays every recorded frame; `replay: N` the next N. Each digest on the way is
// checked.
void stepReplay(ScenarioRun& run, const yaml::Node& v) {
    ReplayPlayback* p = run.replay();
    if (!p) run.fail(v, "replay: this scenario has no `replay:` input at its start");
    // -1 stands for all frames. A given count may not be negative, so the two cannot be confused.
    int64_t n = -1;
    if (!(v.isScalar() && v.scalar() == "all")) {
        auto i = v.asInt();
        if (!i || *i < 0) run.fail(v, "replay: expected all or a number of frames");
        n = *i;
    }
    try {
        // A count beyond the frames left ends at the last one, and 0 plays nothing. The position
        // is kept in the playback, so a later replay step goes on where this one stopped.
        for (int64_t i = 0; n < 0 || i < n; ++i)
            if (!p->playFrame(run.world(), [&](float dt) { run.runFrame(dt); })) break;
        if (n < 0) p->checkDigests(run.world());
    } catch (const ReplayMismatch& e) {
        // Only a mismatch becomes a failure of this step; other exceptions pass through.
        run.fail(v, e.what());
    }
    run.trace("replayed " + std::to_string(p->framesPlayed()) + " frames, " +
              std::to_string(p->digestsChecked()) + " digests equal");
}

}  // namespace

void registerReplayScenarios() {
    // Has to run before a scenario that uses the step, as the runner learns the name here.
    ScenarioRunner::addStep("replay", stepReplay);
}

}  // namespace engine
