#pragma once
// The input file of a replay: what a recorded session fed the world, frame by frame, and the
// digests of the world it reached, in a compact binary form beside the replay's scenario file.
//
// Layout (every number little-endian; "varint" is LEB128, 7 bits a byte, low bits first; a "zig"
// varint carries a signed number as (n << 1) ^ (n >> 63)):
//
//   header   8 bytes "SLREPLAY", u32 format version (kReplayFormatVersion)
//   records  one tag byte each, then the record:
//     'S'  the start (once, first): the clock (f64 time, f64 unscaled time, f32 delta time,
//          f32 unscaled delta time, f32 smooth delta time, f32 fixed delta time, f32 time scale,
//          f32 maximum delta time, varint frame count, varint physics steps, f64 fixed-step
//          accumulator, varint n and n x f32 recent frame times), the random state (4 x u64), the
//          cursor (u8 visible, u8 lock mode), the screen (varint width, varint height), and the
//          statics (varint n, then n x: string name, u8 kind 0 bool / 1 int / 2 float / 3 string,
//          the value: u8, zig varint, f32 or string), the racing game's ghosts the game could
//          read (u8 shown, varint n, then n x: string race, varint size and the run's bytes),
//          and the graphics quality level (u8, 0 to 2)
//     'F'  a frame: u8 flags, then what the flags say changed from the frame before (the first
//          frame compares with an empty input and the start's screen):
//            1   f32 frame time (unchanged: the last one)
//            2   the keys: three lists (down, up, held), each varint n and n x u8 key code
//            4   the touches: varint n and n x (zig finger id, f32 x, f32 y, f32 dx, f32 dy,
//                u8 phase)
//            8   the pointer: f32 x, f32 y
//            16  the pointer's buttons: u8 (1 down, 2 held, 4 up)
//            32  the axes: 4 x f32 (Horizontal, Vertical, LookX, LookY)
//            64  the screen: varint width, varint height
//          A flag left clear: that part is as in the frame before.
//     'D'  a digest of the world before the next frame: varint frames played, f64 unscaled time,
//          u64 the whole world's hash, varint slot count, varint n changes and n x (varint slot
//          step from the last change + 1, u16 the slot's hash): the slots not listed keep the
//          hash of the digest before (the first digest lists every slot)
//     'A'  an answer the front end gave the game during the frame before (one a question):
//          u8 question (1: whether a screen capture's file name is taken), string the name, u8 the
//          answer
//   end      'E', varint frames, varint digests, u32 CRC-32 (IEEE) of every byte before the CRC
//
// New kinds of record (the poses of a car for a ghost, say) take a tag of their own and a new format
// version; a reader refuses a file that is not this (wrong magic, another version, a record it does not
// know, a count past its limit, bytes missing, a CRC that differs) with the byte offset and why.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/FrameClock.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"

namespace engine {

constexpr uint32_t kReplayFormatVersion = 1;
// Bounds a reader holds a file to (far beyond any real session).
constexpr size_t kReplayMaxFileBytes = 256u * 1024 * 1024;
constexpr size_t kReplayMaxList = 256;          // keys of one list, touches of one frame
constexpr size_t kReplayMaxSlots = 50'000'000;  // slots of one digest
constexpr size_t kReplayMaxString = 65536;
constexpr size_t kReplayMaxGhostBytes = 1u << 20;  // one kept run

class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ReplayStatic {
    std::string name;
    enum Kind : uint8_t { Bool, Int, Float, String } kind = Bool;
    int64_t intValue = 0;  // Bool and Int
    float floatValue = 0;
    std::string stringValue;
};

// What a recording starts from beyond its scenario (scene, seed, store): the world's clock,
// random state, cursor, screen and statics where the scene was loaded.
struct ReplayStart {
    FrameClock::Saved clock;
    platform::RandomSource::State random{};
    bool cursorVisible = true;
    platform::CursorLockMode cursorLock = platform::CursorLockMode::None;
    int screenWidth = 1280, screenHeight = 720;
    std::vector<ReplayStatic> statics;
    // The ghost runs kept where it started (race, bytes) and whether ghosts show.
    bool ghostsShown = true;
    std::vector<std::pair<std::string, std::string>> ghosts;
    int qualityLevel = 2;  // the graphics quality level (0 to 2)
};

struct ReplayFrame {
    float dt = 0;
    platform::InputState input;  // cursor fields unused
    int screenWidth = 0, screenHeight = 0;
};

struct ReplayDigest {
    uint64_t frames = 0;          // frames played before it
    double seconds = 0;           // the world's unscaled time
    uint64_t total = 0;           // the whole world
    std::vector<uint16_t> slots;  // every slot's hash (a reader rebuilds the full list)
};

// One record of the stream, in order.
struct ReplayRecord {
    enum Type { Frame, Digest } type = Frame;
    size_t index = 0;  // into frames or digests
};

struct ReplayStream {
    ReplayStart start;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayDigest> digests;
    std::vector<ReplayRecord> order;
};

// Writes records as they come (a recording appends to it frame by frame).
class ReplayWriter {
  public:
    explicit ReplayWriter(const ReplayStart& start);
    void frame(const ReplayFrame& f);
    void digest(const ReplayDigest& d);
    // The front end answered whether a capture's file name is taken.
    void captureAnswer(const std::string& fileName, bool taken);
    // The finished file (header, records, end).
    std::string finish() const;
    size_t bytes() const { return out_.size(); }
    uint64_t frameCount() const { return frames_; }

  private:
    std::string out_;
    ReplayFrame last_;
    std::vector<uint16_t> lastSlots_;
    uint64_t frames_ = 0, digests_ = 0;
};

class ByteReader;

// Reads a file's records one at a time, so that a long replay is never held decoded whole; `name`
// goes in front of every error ("NAME: byte 12: ..."). `bytes` must outlive the reader.
class ReplayReader {
  public:
    // Checks the header and the checksum and reads the start (ReplayError with the byte at fault).
    ReplayReader(const std::string& bytes, std::string name);
    ~ReplayReader();
    const ReplayStart& start() const { return start_; }
    enum class Next { Frame, Digest, Answer, End };
    // The next record (ReplayError at a record at fault); frame() or digest() then hold it.
    Next next();
    const ReplayFrame& frame() const { return frame_; }
    // The digest with every slot (those it did not list keep the hash of the digest before).
    const ReplayDigest& digest() const { return digest_; }
    // A capture-name answer: the name and whether it was taken.
    const std::pair<std::string, bool>& answer() const { return answer_; }
    uint64_t frames() const { return frames_; }
    uint64_t digests() const { return digests_; }

  private:
    std::string name_;
    std::unique_ptr<ByteReader> r_;
    ReplayStart start_;
    ReplayFrame frame_;
    ReplayDigest digest_;
    std::pair<std::string, bool> answer_;
    uint64_t frames_ = 0, digests_ = 0;
    bool ended_ = false;
};

// Reads a whole file at once (for small files and tests).
ReplayStream readReplay(const std::string& bytes, const std::string& name);

uint32_t crc32(const void* data, size_t size);

}  // namespace engine
