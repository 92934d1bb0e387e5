#pragma once
// Sound files the stream tests read, written by the tests themselves: WAV
// files with any format chunk, delta-packed files and Ogg Vorbis files
// (through libvorbisenc).

#include <cstdint>
#include <string>
#include <vector>

#include "voice/streams/wave_format.h"

namespace voice_test {

struct WavLayout {
  // The format chunk's size: 16 for the old form (14 bytes read), 18 and
  // above for the full record.
  uint32_t formatChunkSize = 18;
  uint16_t formatTag = 1;
  // Chunks before the format and between it and the data.
  bool chunkBeforeFormat = false;
  bool factChunk = false;
  // Claimed beyond what follows, to test files cut short.
  uint32_t extraClaimedData = 0;
};

std::vector<uint8_t> WavFile(const std::vector<uint8_t>& data, const WaveFormat& format, const WavLayout& layout = {});
// With the "WSS0" header when `deltaPack` is given, else a bare format record.
std::vector<uint8_t> WssFile(const std::vector<uint8_t>& data, const WaveFormat& format, int32_t deltaPack, bool header = true);
// Interleaved 16-bit samples of `channels` channels at `rate` Hz.
std::vector<uint8_t> OggFile(const std::vector<int16_t>& samples, int channels, long rate);

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples);
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace voice_test
