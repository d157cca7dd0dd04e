/*
 * Turns a clip name into samples by choosing a function of time and calling it once per sample, in
 * rising order of time, then fading and clamping the result. The tonal voices are mostly built
 * from one decaying tone, the percussive ones from a noise generator that lives for a single call,
 * so equal arguments give equal samples on a given build. A separate writer stores such samples as
 * a WAV file and counts on them being within -1..1.
 */
#include "desktop/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace desktop {

namespace {

constexpr float kTau = 6.28318530718f;

// Twelve semitones double the frequency: 0 gives 440 Hz, 12 gives 880 and -24 gives 110.
float note(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

// A plucked tone: a sine with a few harmonics and an exponential decay.
float pluck(float f, float t, float decay) {
    // Silence before the note starts, which lets callers stagger notes just by subtracting each
    // one's start time.
    if (t < 0) return 0;
    // The second factor raises the level from 0 to full over the first 5 ms (0.005 * 200 = 1), so
    // the tone does not set in abruptly.
    const float env = std::exp(-t * decay) * std::min(1.0f, t * 200.0f);
    return env *
           (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t) + 0.1f * std::sin(kTau * 3 * f * t));
}

// Deterministic noise in -1..1.
struct Noise {
    // Must not be zero: the shifts and xors below would then yield zero forever.
    uint32_t state = 0x12345678u;
    float next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2 and the subtraction centres it: a state
        // of 2^31 gives 0.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// A tune: notes (semitones from A4, -99 rest) of `beat` seconds, looping for the whole clip.
float tune(const std::vector<int>& notes, const std::vector<int>& bass, float beat, float t) {
    // Length of one pass: eight notes of 0.25 s repeat every 2 s. Both lists must be non-empty, as
    // their sizes are used as divisors.
    const float bar = beat * notes.size();
    const float tt = std::fmod(t, bar);
    // The remainder guards against the division rounding up to the list's size just before the
    // loop point.
    const size_t i = static_cast<size_t>(tt / beat) % notes.size();
    float s = notes[i] > -99 ? 0.35f * pluck(note(notes[i]), tt - i * beat, 6.0f) : 0.0f;
    // The bass notes share the pass evenly, whatever their number: four over 2 s last 0.5 s each.
    const float bassBeat = bar / bass.size();
    const size_t j = static_cast<size_t>(tt / bassBeat) % bass.size();
    // Lowered by 24 semitones, two octaves. The bass has no rest value; -99 would be played as a
    // note here.
    s += 0.3f * pluck(note(bass[j] - 24), tt - j * bassBeat, 2.5f);
    return s;
}

}  // namespace

std::vector<float> synthesize(const std::string& name, float seconds) {
    // Rounds to the nearest sample. A negative or zero length gives an empty clip, and then no
    // voice is called, so the division by `seconds` in the "die" voice is never reached with zero.
    const size_t n = static_cast<size_t>(std::max(0.0f, seconds) * kClipRate + 0.5f);
    std::vector<float> out(n);
    Noise noise;
    std::function<float(float)> voice;
    // Exact names are tested before the substring tests further down, and the order matters:
    // "empty_gun" also contains "gun" and "menu_music" contains "music", so an earlier general
    // test would take them.
    if (name == "button_click") {
        voice = [&](float t) {
            return std::exp(-t * 60) * (0.6f * noise.next() + 0.4f * std::sin(kTau * 1800 * t));
        };
    } else if (name == "hit_marker") {
        // A short bright tick: two high tones over a click, gone in a tenth of a second.
        voice = [&](float t) {
            return std::exp(-t * 45) *
                   (0.45f * std::sin(kTau * 2400 * t) + 0.25f * std::sin(kTau * 3600 * t) +
                    0.2f * std::exp(-t * 300) * noise.next());
        };
    } else if (name == "empty_gun") {
        voice = [&](float t) {
            return std::exp(-t * 80) * 0.7f * noise.next() +
                   (t > 0.08f ? std::exp(-(t - 0.08f) * 90) * 0.4f * noise.next() : 0);
        };
    } else if (name == "mission_complete" || name == "splash_sting") {
        const std::vector<int> up =
            name == "splash_sting" ? std::vector<int>{-9, -5, -2, 3} : std::vector<int>{3, 7, 10, 15};
        voice = [up](float t) {
            float s = 0;
            // Notes start 0.18 s apart (0, 0.18, 0.36, 0.54) and keep ringing over one another,
            // building up a chord.
            for (size_t i = 0; i < up.size(); ++i) s += 0.3f * pluck(note(up[i]), t - 0.18f * i, 2.0f);
            return s;
        };
    } else if (name == "mission_failed") {
        voice = [](float t) {
            const std::vector<int> down = {3, 1, -2, -6};
            float s = 0;
            for (size_t i = 0; i < down.size(); ++i) s += 0.3f * pluck(note(down[i]), t - 0.35f * i, 1.5f);
            return s;
        };
    } else if (name == "cash_register") {
        voice = [&](float t) {
            return 0.4f * pluck(note(15), t, 4) + 0.3f * pluck(note(22), t - 0.08f, 4) +
                   (t < 0.05f ? 0.4f * noise.next() * (1 - t / 0.05f) : 0.0f);
        };
    } else if (name == "die") {
        voice = [seconds](float t) {
            const float f = 300.0f * std::exp(-t * 1.5f);
            // The level falls in a straight line to zero at `seconds`, so the clip's length sets
            // the pace of the fade.
            return 0.5f * std::sin(kTau * f * t) * std::max(0.0f, 1.0f - t / seconds);
        };
    } else if (name == "menu_music") {
        voice = [](float t) { return tune({0, 3, 7, 10, 7, 3, 5, -99}, {0, 0, 5, 7}, 0.25f, t); };
    } else if (name == "original_music") {
        voice = [](float t) {
            return tune({-2, 1, 5, 1, 3, -99, 1, -2, 0, 3, 7, 3}, {-2, -2, 3, 5}, 0.2f, t);
        };
    } else if (name.find("engine") != std::string::npos) {
        // A low, slightly wobbling hum that loops seamlessly (whole cycles per second).
        voice = [](float t) {
            const float f = 60.0f;
            return 0.25f * (std::sin(kTau * f * t) +
                            0.5f * std::sin(kTau * 2 * f * t + 0.3f * std::sin(kTau * 3 * t)) +
                            0.25f * std::sin(kTau * 3 * f * t));
        };
    } else if (name.find("step") != std::string::npos) {
        voice = [&](float t) { return std::exp(-t * 40) * 0.5f * noise.next(); };
    } else if (name.find("shot") != std::string::npos || name.find("fire") != std::string::npos ||
               name.find("gun") != std::string::npos) {
        voice = [&](float t) {
            return std::exp(-t * 25) * 0.8f * noise.next() + 0.3f * pluck(90.0f, t, 20.0f);
        };
    } else if (name.find("explo") != std::string::npos || name.find("blast") != std::string::npos) {
        voice = [&](float t) {
            // The noise decays ten times slower than in the shot above: it drops to about 37%
            // after 0.4 s, against 0.04 s there.
            return std::exp(-t * 2.5f) * 0.8f * noise.next() + 0.4f * pluck(50.0f, t, 3.0f);
        };
    } else if (name.find("music") != std::string::npos) {
        voice = [](float t) { return tune({0, 4, 7, 12, 7, 4, 2, -99}, {0, 5, 7, 0}, 0.22f, t); };
    } else {
        // Anything else: a soft chime of its own pitch, once a second for as long as the clip lasts.
        uint32_t h = 2166136261u;  // FNV-1a: the same pitch on every machine
        for (unsigned char c : name) h = (h ^ c) * 16777619u;
        // Keeps the pitch within 330 to 729 Hz whatever the hash.
        const float f = 330.0f + static_cast<float>(h % 400);
        voice = [f](float t) { return 0.3f * pluck(f, std::fmod(t, 1.0f), 3.0f); };
    }
    for (size_t i = 0; i < n; ++i) {
        // Computed from the index instead of adding up a step, so rounding errors do not
        // accumulate over a long clip.
        const float t = static_cast<float>(i) / kClipRate;
        // A short fade at the end so no clip ends in a click.
        const float tail = std::min(1.0f, (seconds - t) / 0.01f);
        // Overlapping notes can add up to more than 1, so the sum is clamped; writeWav would
        // otherwise wrap it round to the opposite sign.
        out[i] = std::clamp(voice(t) * tail, -1.0f, 1.0f);
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [f](uint32_t v) {
        // WAV numbers are little-endian; taking the bytes out by shifts gives that order on any
        // machine.
        const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [f](uint16_t v) {
        const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data chunk's header, then the samples.
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: 22050 samples of two bytes make 44100. The next two fields are the bytes
    // per sample frame and the bits per sample.
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (float s : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
    const bool ok = std::ferror(f) == 0;
    // Buffered data may only reach the disk on closing, so the close is checked too. It comes
    // first in the expression so that the file is closed even after an earlier write error.
    return std::fclose(f) == 0 && ok;
}

}  // namespace desktop
