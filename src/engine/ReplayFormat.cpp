/*
 * Writes a recorded run as a compact byte stream and reads it back, checking it on the way. The
 * stream is a magic text, a version, one start record, then frames, digests and answers in the
 * order they happened, an end record with counts, and a checksum. Frames and digests are stored as
 * differences from the one before, so writer and reader each keep the last state, must start from
 * the same one, and cannot skip a record. The put helpers and ByteReader mirror each other: a
 * change to one side's order or encoding needs the same change on the other.
 */
#include "engine/ReplayFormat.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr char kMagic[8] = {'S', 'L', 'R', 'E', 'P', 'L', 'A', 'Y'};

// Bits of the byte that follows an 'F' tag, each saying that this part of the frame is stored
// because it changed. They are part of the file format, and the parts follow in the order of the
// bits. Bit 128 is unused, and the reader refuses it.
enum Flags : uint8_t {
    kDt = 1,
    kKeys = 2,
    kTouches = 4,
    kPointer = 8,
    kButtons = 16,
    kAxes = 32,
    kScreen = 64,
};

void putU8(std::string& o, uint8_t v) {
    o.push_back(static_cast<char>(v));
}
// T sets how many bytes go out, so the reader must ask raw for a type of the same size.
template <class T>
void putRaw(std::string& o, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // little-endian machines only write replays
    o.append(b, sizeof(T));
}
// Writes seven bits a byte, lowest first, with the top bit set on each byte but the last. 300
// becomes 0xAC 0x02: the low seven bits are 0x2C, marked with 0x80, and 300 >> 7 leaves 2. Values
// below 128 take one byte.
void putVar(std::string& o, uint64_t v) {
    while (v >= 0x80) {
        putU8(o, static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    putU8(o, static_cast<uint8_t>(v));
}
// Moves the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. Written directly by putVar, -1 would take ten bytes.
void putZig(std::string& o, int64_t v) {
    putVar(o, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
void putString(std::string& o, const std::string& s) {
    putVar(o, s.size());
    o += s;
}
// Each key takes one byte, which holds only as long as the key codes stay below 256.
void putKeys(std::string& o, const std::vector<platform::KeyCode>& keys) {
    putVar(o, keys.size());
    for (auto k : keys) putU8(o, static_cast<uint8_t>(k));
}

// The order of the touches counts: the same fingers listed in another order are a change and get
// written again.
bool sameTouches(const std::vector<platform::Touch>& a, const std::vector<platform::Touch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].fingerId != b[i].fingerId || a[i].position != b[i].position ||
            a[i].deltaPosition != b[i].deltaPosition || a[i].phase != b[i].phase)
            return false;
    return true;
}

// Packs the three pointer flags as 1 for down, 2 for held and 4 for up, so a press that is also
// held gives 3. The reader unpacks the same bits.
uint8_t buttons(const platform::InputState& s) {
    return static_cast<uint8_t>((s.pointerDown ? 1 : 0) | (s.pointerHeld ? 2 : 0) | (s.pointerUp ? 4 : 0));
}

// Compares the stored bits, not the numbers: 0.0 and -0.0 differ here and are written, so the
// replayed float is exactly the recorded one.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// A cursor over the file's bytes that checks each read against the end and throws ReplayError with
// the byte where the trouble lies. It keeps references to the bytes and to the name, so both
// strings must outlive it.
class ByteReader {
  public:
    ByteReader(const std::string& bytes, const std::string& name, size_t end)
        : b_(bytes), name_(name), end_(end) {}
    [[noreturn]] void fail(size_t at, const std::string& why) const {
        throw ReplayError(name_ + ": byte " + std::to_string(at) + ": " + why);
    }
    size_t at() const { return at_; }
    bool done() const { return at_ >= end_; }
    void need(size_t n, const char* what) {
        // Compares with what is left instead of adding n to at_, so a huge n cannot wrap round.
        // This relies on at_ never passing end_, which each read keeps by calling need before it
        // moves.
        if (end_ - at_ < n) fail(at_, std::string("the file ends inside ") + what);
    }
    uint8_t u8(const char* what) {
        need(1, what);
        return static_cast<uint8_t>(b_[at_++]);
    }
    template <class T>
    T raw(const char* what) {
        need(sizeof(T), what);
        T v;
        std::memcpy(&v, b_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    // Refuses infinities and NaN, so the range checks made by callers can use plain comparisons.
    // The position is saved first, because raw has already moved past the number when the test
    // fails.
    float f32(const char* what) {
        const size_t from = at_;
        const float v = raw<float>(what);
        if (!std::isfinite(v)) fail(from, std::string(what) + " is not a finite number");
        return v;
    }
    double f64(const char* what) {
        const size_t from = at_;
        const double v = raw<double>(what);
        if (!std::isfinite(v)) fail(from, std::string(what) + " is not a finite number");
        return v;
    }
    // Undoes putVar: 0xAC 0x02 gives 0x2C | 2 << 7, which is 300. The shift runs 0, 7, up to 63,
    // so ten bytes are the most a number may take; an eleventh fails before it is read.
    uint64_t var(const char* what) {
        const size_t from = at_;
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 63) fail(from, std::string(what) + ": a number longer than 64 bits");
            const uint8_t byte = u8(what);
            v |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) break;
        }
        return v;
    }
    // Reads a length and refuses one over the limit before the caller reserves memory or loops on
    // it, so a damaged count cannot ask for a huge list.
    uint64_t count(const char* what, uint64_t limit) {
        const size_t from = at_;
        const uint64_t n = var(what);
        if (n > limit)
            fail(from, std::string(what) + ": " + std::to_string(n) + " is over the limit of " +
                           std::to_string(limit));
        return n;
    }
    int64_t zig(const char* what) {
        const uint64_t v = var(what);
        // Undoes putZig: the lowest bit becomes a mask of all zeros or all ones. For 3 that is 1 ^
        // -1, which is -2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    // Does not check the end itself: call need(n) first, as the reading of the ghosts does.
    // Otherwise at_ could move past end_ and the subtraction in need would wrap.
    std::string bytes(size_t n) {
        std::string s = b_.substr(at_, n);
        at_ += n;
        return s;
    }
    std::string string(const char* what) {
        const size_t n = count(what, kReplayMaxString);
        need(n, what);
        std::string s = b_.substr(at_, n);
        at_ += n;
        return s;
    }
    std::vector<platform::KeyCode> keys(const char* what) {
        const size_t n = count(what, kReplayMaxList);
        std::vector<platform::KeyCode> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t from = at_;
            const uint8_t k = u8(what);
            // Code 0 and codes from Count upwards are no keys, so they are refused before the cast
            // to the enum.
            if (k == 0 || k >= static_cast<uint8_t>(platform::KeyCode::Count))
                fail(from, std::string(what) + ": no key has the code " + std::to_string(k));
            out.push_back(static_cast<platform::KeyCode>(k));
        }
        return out;
    }
    int screen(const char* what) {
        const size_t from = at_;
        const uint64_t v = var(what);
        // Tested as an unsigned 64-bit number, so the cast to int below cannot lose anything.
        if (v < 1 || v > 16384) fail(from, std::string(what) + ": a screen is 1 to 16384 pixels");
        return static_cast<int>(v);
    }

  private:
    const std::string& b_;
    const std::string& name_;
    size_t end_;
    size_t at_ = 0;
};

// The common reflected CRC-32: it starts from all ones, takes one table step for each byte and
// inverts the result, so empty input gives 0. The table is filled once, by the initialiser of a
// local static, which C++ runs a single time even when several threads call in.
uint32_t crc32(const void* data, size_t size) {
    static uint32_t table[256] = {};
    static const bool made = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)made;
    uint32_t c = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the header and the start record, field by field in the order the ReplayReader constructor
// reads them. No field carries a tag, so a moved or added one shifts everything after it and calls
// for a new format version.
ReplayWriter::ReplayWriter(const ReplayStart& s) {
    out_.append(kMagic, sizeof kMagic);
    putRaw<uint32_t>(out_, kReplayFormatVersion);
    putU8(out_, 'S');
    const platform::TimeState& t = s.clock.time;
    putRaw(out_, t.time);
    putRaw(out_, t.unscaledTime);
    for (float f : {t.deltaTime, t.unscaledDeltaTime, t.smoothDeltaTime, t.fixedDeltaTime, t.timeScale,
                    t.maximumDeltaTime})
        putRaw(out_, f);
    putVar(out_, t.frameCount);
    putVar(out_, t.physicsSteps);
    putRaw(out_, s.clock.accumulator);
    putVar(out_, s.clock.recentDeltas.size());
    for (float f : s.clock.recentDeltas) putRaw(out_, f);
    for (uint64_t r : s.random.s) putRaw(out_, r);
    putU8(out_, s.cursorVisible ? 1 : 0);
    putU8(out_, static_cast<uint8_t>(s.cursorLock));
    putVar(out_, static_cast<uint64_t>(s.screenWidth));
    putVar(out_, static_cast<uint64_t>(s.screenHeight));
    putVar(out_, s.statics.size());
    for (const ReplayStatic& st : s.statics) {
        putString(out_, st.name);
        putU8(out_, st.kind);
        // The kind byte written above decides how the value is stored, and the reader picks the
        // matching read from it.
        switch (st.kind) {
            case ReplayStatic::Bool:
                putU8(out_, st.intValue ? 1 : 0);
                break;
            case ReplayStatic::Int:
                putZig(out_, st.intValue);
                break;
            case ReplayStatic::Float:
                putRaw(out_, st.floatValue);
                break;
            case ReplayStatic::String:
                putString(out_, st.stringValue);
                break;
        }
    }
    putU8(out_, s.ghostsShown ? 1 : 0);
    putVar(out_, s.ghosts.size());
    for (const auto& [race, bytes] : s.ghosts) {
        putString(out_, race);
        putString(out_, bytes);
    }
    putU8(out_, static_cast<uint8_t>(s.qualityLevel));
    // The first frame is compared with this size, so it stores the screen only if it changed since
    // the start. The reader seeds its frame in the same way.
    last_.screenWidth = s.screenWidth;
    last_.screenHeight = s.screenHeight;
}

// Writes a frame as the parts that differ from the frame before. When nothing changed, it takes
// two bytes: the tag and a zero flags byte.
void ReplayWriter::frame(const ReplayFrame& f) {
    const platform::InputState& in = f.input;
    const platform::InputState& was = last_.input;
    uint8_t flags = 0;
    // The first frame stores its time even if it equals the default in last_, because the reader
    // refuses a first frame without one.
    if (frames_ == 0 || !sameBits(f.dt, last_.dt)) flags |= kDt;
    // One difference in the three lists stores all three, since they share a flag. A key that goes
    // down is therefore written again on the next frame, when it leaves keysDown.
    if (in.keysDown != was.keysDown || in.keysUp != was.keysUp || in.keysHeld != was.keysHeld) flags |= kKeys;
    if (!sameTouches(in.touches, was.touches)) flags |= kTouches;
    if (in.pointer != was.pointer) flags |= kPointer;
    if (buttons(in) != buttons(was)) flags |= kButtons;
    // One changed axis stores the whole array, which the reader takes back without any index.
    for (int i = 0; i < static_cast<int>(platform::InputAxis::Count); ++i)
        if (!sameBits(in.axes[i], was.axes[i])) flags |= kAxes;
    if (f.screenWidth != last_.screenWidth || f.screenHeight != last_.screenHeight) flags |= kScreen;
    putU8(out_, 'F');
    putU8(out_, flags);
    if (flags & kDt) putRaw(out_, f.dt);
    if (flags & kKeys) {
        putKeys(out_, in.keysDown);
        putKeys(out_, in.keysUp);
        putKeys(out_, in.keysHeld);
    }
    if (flags & kTouches) {
        putVar(out_, in.touches.size());
        for (const platform::Touch& t : in.touches) {
            putZig(out_, t.fingerId);
            putRaw(out_, t.position.x);
            putRaw(out_, t.position.y);
            putRaw(out_, t.deltaPosition.x);
            putRaw(out_, t.deltaPosition.y);
            putU8(out_, static_cast<uint8_t>(t.phase));
        }
    }
    if (flags & kPointer) {
        putRaw(out_, in.pointer.x);
        putRaw(out_, in.pointer.y);
    }
    if (flags & kButtons) putU8(out_, buttons(in));
    if (flags & kAxes)
        for (float a : in.axes) putRaw(out_, a);
    if (flags & kScreen) {
        putVar(out_, static_cast<uint64_t>(f.screenWidth));
        putVar(out_, static_cast<uint64_t>(f.screenHeight));
    }
    // Has to come after the comparisons above: it makes this frame the base for the next, just as
    // the reader's frame_ holds it after decoding.
    last_ = f;
    ++frames_;
}

// Stores the total and only the slots whose hash differs from the digest before. d.frames must
// equal the number of frames written so far, or the reader rejects the file.
void ReplayWriter::digest(const ReplayDigest& d) {
    putU8(out_, 'D');
    putVar(out_, d.frames);
    putRaw(out_, d.seconds);
    putRaw(out_, d.total);
    putVar(out_, d.slots.size());
    // The changes are collected apart because their number has to stand before them and is known
    // only after the loop.
    std::string changes;
    size_t n = 0, last = 0;
    bool first = true;
    for (size_t i = 0; i < d.slots.size(); ++i) {
        // Slots past the end of the last digest have nothing to compare with, so they are written
        // whatever their hash.
        if (i < lastSlots_.size() && lastSlots_[i] == d.slots[i]) continue;
        // Stores the distance from the last changed slot, and for the first one its index plus
        // one, so a step is never 0. Changed slots 0, 3 and 4 give the steps 1, 3 and 1.
        putVar(changes, first ? i + 1 : i - last);
        putRaw(changes, d.slots[i]);
        last = i;
        first = false;
        ++n;
    }
    putVar(out_, n);
    out_ += changes;
    lastSlots_ = d.slots;
    ++digests_;
}

// Records the answer to question 1, the one question the reader accepts. At least one frame must
// be written before it, or the reader refuses the record.
void ReplayWriter::captureAnswer(const std::string& fileName, bool taken) {
    putU8(out_, 'A');
    putU8(out_, 1);
    // Cut to the length that ByteReader::string accepts, so that a long name cannot make the file
    // unreadable.
    putString(out_, fileName.substr(0, kReplayMaxString));
    putU8(out_, taken ? 1 : 0);
}

// Closes a copy and leaves out_ as it was, so it can be called in the middle of a recording and
// more records can still follow.
std::string ReplayWriter::finish() const {
    std::string out = out_;
    putU8(out, 'E');
    putVar(out, frames_);
    putVar(out, digests_);
    // The checksum is computed before putRaw appends it, so it covers each byte before it but not
    // itself.
    putRaw<uint32_t>(out, crc32(out.data(), out.size()));
    return out;
}

// Defined here, where ByteReader is a complete type, because std::unique_ptr cannot delete one
// that is only declared.
ReplayReader::~ReplayReader() = default;

// Checks the whole file's frame (magic, version, checksum) and then decodes the start record,
// throwing ReplayError at the first thing that does not fit. The bytes are not copied into r_, so
// the caller must keep them alive for as long as next is called.
ReplayReader::ReplayReader(const std::string& bytes, std::string name) : name_(std::move(name)) {
    const size_t head = sizeof kMagic + 4;
    // The magic and version take 12 bytes and at least 8 more are required, so the fixed-place
    // reads below stay inside the buffer. A short file that shows a different magic is called a
    // foreign file, not a truncated one.
    if (bytes.size() < head + 8) {
        if (bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
            throw ReplayError(name_ + ": byte 0: not a replay input file (no SLREPLAY at its start)");
        throw ReplayError(name_ + ": byte " + std::to_string(bytes.size()) +
                          ": the file ends before its first record (truncated)");
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw ReplayError(name_ + ": byte 0: not a replay input file (no SLREPLAY at its start)");
    uint32_t version = 0;
    std::memcpy(&version, bytes.data() + sizeof kMagic, 4);
    // Judged before the checksum, so a file in another format version gets a message about the
    // version.
    if (version != kReplayFormatVersion)
        throw ReplayError(name_ + ": byte 8: format version " + std::to_string(version) +
                          " (this game reads " + std::to_string(kReplayFormatVersion) + ")");
    uint32_t crc = 0;
    std::memcpy(&crc, bytes.data() + bytes.size() - 4, 4);
    if (crc32(bytes.data(), bytes.size() - 4) != crc)
        throw ReplayError(name_ + ": byte " + std::to_string(bytes.size() - 4) +
                          ": the checksum does not match the bytes before it (the file was cut short or "
                          "changed after it was written)");

    // The end is set before the 4 checksum bytes, so no record can run into them. It is given
    // name_ and not name, which has been moved from.
    r_ = std::make_unique<ByteReader>(bytes, name_, bytes.size() - 4);
    ByteReader& r = *r_;
    for (size_t i = 0; i < head; ++i) r.u8("the header");
    // The position is taken before the read, so the message points at the tag itself and not at
    // the byte after it.
    if (const size_t at = r.at(); r.u8("the start") != 'S') r.fail(at, "the start record ('S') is missing");
    platform::TimeState& t = start_.clock.time;
    t.time = r.f64("the clock's time");
    t.unscaledTime = r.f64("the clock's unscaled time");
    for (float* f : {&t.deltaTime, &t.unscaledDeltaTime, &t.smoothDeltaTime, &t.fixedDeltaTime, &t.timeScale,
                     &t.maximumDeltaTime})
        *f = r.f32("the clock");
    // A time scale of 0 is allowed, while the two step lengths must be above 0.
    if (t.fixedDeltaTime <= 0 || t.timeScale < 0 || t.maximumDeltaTime <= 0)
        r.fail(r.at(), "the clock's steps and scale are out of range");
    t.frameCount = r.var("the frame count");
    t.physicsSteps = r.var("the physics steps");
    start_.clock.accumulator = r.f64("the fixed-step accumulator");
    const size_t recent = r.count("the recent frame times", 64);
    for (size_t i = 0; i < recent; ++i) start_.clock.recentDeltas.push_back(r.f32("a recent frame time"));
    for (uint64_t& v : start_.random.s) v = r.raw<uint64_t>("the random state");
    start_.cursorVisible = r.u8("the cursor") != 0;
    if (const size_t at = r.at(); (start_.cursorLock = static_cast<platform::CursorLockMode>(
                                       r.u8("the cursor"))) > platform::CursorLockMode::Confined)
        r.fail(at, "no cursor lock mode has this number");
    start_.screenWidth = r.screen("the screen width");
    start_.screenHeight = r.screen("the screen height");
    const size_t statics = r.count("the statics", 100000);
    for (size_t i = 0; i < statics; ++i) {
        ReplayStatic st;
        st.name = r.string("a static's name");
        const size_t at = r.at();
        const uint8_t kind = r.u8("a static's kind");
        // Refused before the cast, so the last branch below can take whatever is left as a string.
        if (kind > ReplayStatic::String)
            r.fail(at, "static " + st.name + ": no value kind " + std::to_string(kind));
        st.kind = static_cast<ReplayStatic::Kind>(kind);
        if (st.kind == ReplayStatic::Bool)
            st.intValue = r.u8("a static") != 0;
        else if (st.kind == ReplayStatic::Int)
            st.intValue = r.zig("a static");
        else if (st.kind == ReplayStatic::Float)
            st.floatValue = r.f32("a static");
        else
            st.stringValue = r.string("a static");
        start_.statics.push_back(std::move(st));
    }
    start_.ghostsShown = r.u8("the ghosts") != 0;
    const size_t ghosts = r.count("the ghosts", 10000);
    for (size_t i = 0; i < ghosts; ++i) {
        std::string race = r.string("a ghost's race");
        const size_t n = r.count("a ghost's run", kReplayMaxGhostBytes);
        // The count only bounds the length; this makes sure the file really holds that many bytes
        // before bytes takes them.
        r.need(n, "a ghost's run");
        start_.ghosts.emplace_back(std::move(race), r.bytes(n));
    }
    const size_t qualityAt = r.at();
    start_.qualityLevel = r.u8("the quality level");
    if (start_.qualityLevel > 2)
        r.fail(qualityAt, "quality level " + std::to_string(start_.qualityLevel) + " (0 to 2)");
    // The base for the first frame, matching the writer's last_: a screen that did not change is
    // not stored and has to come from here.
    frame_.screenWidth = start_.screenWidth;
    frame_.screenHeight = start_.screenHeight;
}

// Decodes one record and says which kind it was. Frames and digests are updated in place, so parts
// that a record leaves out keep the value of the one before. Calls after the end record keep
// returning End.
ReplayReader::Next ReplayReader::next() {
    if (ended_) return Next::End;
    ByteReader& r = *r_;
    // Running out of bytes here means that no end record was seen, so a stream without one is an
    // error and not a quiet end.
    if (r.done()) r.fail(r.at(), "the file ends before its end record (truncated)");
    const size_t at = r.at();
    const uint8_t tag = r.u8("a record");
    if (tag == 'F') {
        ReplayFrame& f = frame_;
        platform::InputState& in = f.input;
        const size_t flagsAt = r.at();
        const uint8_t flags = r.u8("a frame");
        if (flags & 0x80)
            r.fail(flagsAt, "a frame with an unknown part (flags " + std::to_string(flags) + ")");
        if (frames_ == 0 && !(flags & kDt)) r.fail(flagsAt, "the first frame gives no frame time");
        if (flags & kDt) {
            const size_t dtAt = r.at();
            f.dt = r.f32("a frame time");
            // A time of 0 is accepted; the test for a finite number has already been made by f32.
            if (f.dt < 0 || f.dt > 1) r.fail(dtAt, "a frame time is 0 to 1 s");
        }
        if (flags & kKeys) {
            in.keysDown = r.keys("the keys down");
            in.keysUp = r.keys("the keys up");
            in.keysHeld = r.keys("the keys held");
        }
        if (flags & kTouches) {
            const size_t n = r.count("the touches", kReplayMaxList);
            // Emptied first because the stored list replaces the old one. Without the flag, the
            // touches of the last frame stay.
            in.touches.clear();
            for (size_t i = 0; i < n; ++i) {
                platform::Touch t;
                const size_t idAt = r.at();
                const int64_t id = r.zig("a touch");
                // Checked at 64 bits, since the cast to int below would change an id that does not
                // fit.
                if (id < INT32_MIN || id > INT32_MAX) r.fail(idAt, "a finger id past 32 bits");
                t.fingerId = static_cast<int>(id);
                t.position.x = r.f32("a touch");
                t.position.y = r.f32("a touch");
                t.deltaPosition.x = r.f32("a touch");
                t.deltaPosition.y = r.f32("a touch");
                const size_t phaseAt = r.at();
                const uint8_t phase = r.u8("a touch");
                if (phase > static_cast<uint8_t>(platform::TouchPhase::Canceled))
                    r.fail(phaseAt, "no touch phase has the number " + std::to_string(phase));
                t.phase = static_cast<platform::TouchPhase>(phase);
                in.touches.push_back(t);
            }
        }
        if (flags & kPointer) {
            in.pointer.x = r.f32("the pointer");
            in.pointer.y = r.f32("the pointer");
        }
        if (flags & kButtons) {
            const size_t bAt = r.at();
            const uint8_t b = r.u8("the pointer's buttons");
            if (b > 7) r.fail(bAt, "the pointer's buttons are 3 bits");
            in.pointerDown = b & 1;
            in.pointerHeld = b & 2;
            in.pointerUp = b & 4;
        }
        if (flags & kAxes)
            for (float& a : in.axes) {
                const size_t aAt = r.at();
                a = r.f32("an axis");
                if (std::fabs(a) > 1e6f) r.fail(aAt, "an axis past any stick or mouse");
            }
        if (flags & kScreen) {
            f.screenWidth = r.screen("the screen width");
            f.screenHeight = r.screen("the screen height");
        }
        ++frames_;
        return Next::Frame;
    }
    if (tag == 'D') {
        ReplayDigest& d = digest_;
        d.frames = r.var("a digest");
        // Ties the digest to its place in the stream: its own frame number must match the frames
        // decoded so far.
        if (d.frames != frames_)
            r.fail(at, "a digest after " + std::to_string(d.frames) + " frames stands after frame " +
                           std::to_string(frames_));
        d.seconds = r.f64("a digest's time");
        d.total = r.raw<uint64_t>("a digest");
        const size_t count = r.count("a digest's slots", kReplayMaxSlots);
        // Taken before the resize, which keeps the old hashes, drops those past the new count and
        // sets added ones to 0.
        const size_t before = d.slots.size();
        d.slots.resize(count);
        const size_t changes = r.count("a digest's changes", count);
        size_t slot = 0;
        for (size_t i = 0; i < changes; ++i) {
            const size_t stepAt = r.at();
            const uint64_t step = r.var("a digest's change");
            // The test for step > count comes first, so slot + step cannot overflow. With 5 slots
            // and the last change at 3, a step of 1 reaches 4 and passes, while 2 reaches 5 and
            // fails.
            if (step == 0 || step > count || (i == 0 ? step - 1 : slot + step) >= count)
                r.fail(stepAt, "a digest's change past its slots");
            slot = i == 0 ? step - 1 : slot + step;
            d.slots[slot] = r.raw<uint16_t>("a digest's change");
        }
        // Slots the digest before did not have are listed: a reader never makes up their hash.
        if (count > before && changes < count - before)
            r.fail(at, "a digest that grew does not list its new slots");
        ++digests_;
        return Next::Digest;
    }
    if (tag == 'A') {
        if (frames_ == 0) r.fail(at, "an answer before the first frame");
        const size_t qAt = r.at();
        if (r.u8("an answer") != 1) r.fail(qAt, "an answer to no question this game asks");
        answer_.first = r.string("an answer's file name");
        const size_t aAt = r.at();
        const uint8_t a = r.u8("an answer");
        if (a > 1) r.fail(aAt, "an answer is 0 or 1");
        answer_.second = a == 1;
        return Next::Answer;
    }
    if (tag == 'E') {
        const uint64_t frames = r.var("the end");
        const uint64_t digests = r.var("the end");
        // Both counts must match what was decoded, which catches a record lost or added between
        // the start and the end.
        if (frames != frames_ || digests != digests_)
            r.fail(at, "the end record counts " + std::to_string(frames) + " frames and " +
                           std::to_string(digests) + " digests, the file holds " + std::to_string(frames_) +
                           " and " + std::to_string(digests_));
        if (!r.done()) r.fail(r.at(), "bytes after the end record");
        ended_ = true;
        return Next::End;
    }
    // fail never returns, so the function needs no return value here.
    r.fail(at, "no record starts with byte " + std::to_string(tag));
}

// Reads a whole replay into memory. An error in any record throws out of here, so a caller gets
// the complete stream or none of it.
ReplayStream readReplay(const std::string& bytes, const std::string& name) {
    ReplayReader reader(bytes, name);
    ReplayStream s;
    s.start = reader.start();
    for (;;) {
        const ReplayReader::Next n = reader.next();
        if (n == ReplayReader::Next::End) return s;
        // Answers are still decoded and checked by next, but they are left out of the stream and
        // its order.
        if (n == ReplayReader::Next::Answer) continue;
        if (n == ReplayReader::Next::Frame) {
            // The size before the push is the index the new frame will get, so order can tell how
            // frames and digests alternate while each kind sits in its own list.
            s.order.push_back({ReplayRecord::Frame, s.frames.size()});
            s.frames.push_back(reader.frame());
        } else {
            s.order.push_back({ReplayRecord::Digest, s.digests.size()});
            s.digests.push_back(reader.digest());
        }
    }
}

}  // namespace engine
