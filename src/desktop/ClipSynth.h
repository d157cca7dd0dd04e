#pragma once
// ClipSynth: the game's sounds, made by this project from tones and noise. Every audio clip the
// content lists gets a mono 16-bit WAV of exactly its listed length: the clips the game ships
// have their own recipes (a click, chimes, a cash-register bell, a falling tone, music loops);
// other clips get a sound by what their name says (an engine hum, footsteps, shots, explosions,
// music), or else a soft chime whose pitch follows the name, repeated every second.
#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

constexpr int kClipRate = 22050;

// The samples (-1..1) of the clip `name` lasting `seconds`.
std::vector<float> synthesize(const std::string& name, float seconds);
// Writes mono 16-bit PCM; false on failure.
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate = kClipRate);

}  // namespace desktop
