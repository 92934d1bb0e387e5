/*
 * Converts between the format fields and their little-endian record byte by byte, so neither the
 * machine's byte order nor the struct's padding matters.
 */
#include "voice/streams/wave_format.h"

namespace {

uint16_t Le16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t Le32(const uint8_t* at) {
  // Each byte is widened to unsigned first; as an int, a top byte of 0x80 or more would be shifted
  // into the sign bit.
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

WaveFormat WaveFormat::Pcm16(uint16_t channels, uint32_t rate) {
  WaveFormat format;
  format.formatTag = kTagPcm;
  format.channels = channels;
  format.samplesPerSec = rate;
  // Two channels at 44100 Hz give 176400 bytes a second and a blockAlign of 4.
  format.avgBytesPerSec = rate * channels * 2u;
  format.blockAlign = static_cast<uint16_t>(channels * 2u);
  format.bitsPerSample = 16;
  return format;
}

WaveFormat WaveFormat::Read(const uint8_t* bytes, size_t size) {
  WaveFormat format;
  // Too short a record gives the all-zero format, whose tag is not kTagPcm.
  if (size < kOldRecordSize) return format;
  format.formatTag = Le16(bytes);
  format.channels = Le16(bytes + 2);
  format.samplesPerSec = Le32(bytes + 4);
  format.avgBytesPerSec = Le32(bytes + 8);
  format.blockAlign = Le16(bytes + 12);
  if (size >= kRecordSize) {
    format.bitsPerSample = Le16(bytes + 14);
    format.extraSize = Le16(bytes + 16);
  }
  return format;
}

// `out` must have room for kRecordSize bytes.
void WaveFormat::Write(uint8_t* out) const {
  Put16(out, formatTag);
  Put16(out + 2, channels);
  Put32(out + 4, samplesPerSec);
  Put32(out + 8, avgBytesPerSec);
  Put16(out + 12, blockAlign);
  Put16(out + 14, bitsPerSample);
  Put16(out + 16, extraSize);
}
