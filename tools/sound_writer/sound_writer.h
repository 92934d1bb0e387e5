#pragma once
// Sample voices: a spoken sentence made up to match its ".lip" file, each
// frame that opens the mouth voiced as a syllable with a gliding pitch and
// each closed frame silent, written as a 16-bit PCM WAV file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sound_writer {

struct LipFrame {
  // When the frame ends, in seconds of the sentence.
  float end = 0.0f;
  int viseme = 0;
};

// The "time, viseme" lines of a ".lip" text in file order; other lines are
// skipped. False (with the line's number in `error`) for a time that is no
// finite number or goes back.
bool ReadLipFrames(std::string_view text, std::vector<LipFrame>& frames, std::string& error);

// Mono samples at `rate` Hz up to the last frame's end: silence where the
// viseme is 0, otherwise a voiced syllable faded in and out over its frame.
std::vector<int16_t> VoiceForFrames(const std::vector<LipFrame>& frames, uint32_t rate);

// A RIFF WAVE file of 16-bit mono PCM.
std::vector<uint8_t> WavFile(const std::vector<int16_t>& samples, uint32_t rate);

}  // namespace sound_writer
