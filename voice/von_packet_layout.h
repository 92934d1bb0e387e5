#pragma once
// The voice packet as recorders write and replayers read it: a 17-byte
// header (speaker id, mode byte, start sample, sample count, body length),
// the mode data of the mode kind, then entries, each a 16-bit value n: 2 a
// silent run followed by its 16-bit sample count, 0 the end, any other the
// byte length of one codec frame that follows. Little-endian throughout.

#include <cstddef>
#include <cstdint>

namespace von_packet {

inline constexpr size_t kSpeakerOffset = 0;
inline constexpr size_t kModeOffset = 4;
inline constexpr size_t kStartOffset = 5;
inline constexpr size_t kSampleCountOffset = 13;
inline constexpr size_t kBodyLengthOffset = 15;
inline constexpr size_t kHeaderBytes = 17;

inline constexpr uint16_t kEndEntry = 0;
inline constexpr uint16_t kSilentRunEntry = 2;

inline constexpr uint8_t kModeKindMask = 0x3F;
inline constexpr uint8_t kOutput2DBit = 0x80;
inline constexpr uint8_t kOutput3DBit = 0x40;
inline constexpr uint8_t kRadioMode = 2;
inline constexpr uint8_t kPublicAddressMode = 3;
inline constexpr uint8_t kMegaphoneMode = 4;

// Bytes of mode data a packet of this mode kind carries.
constexpr size_t ModeDataBytes(uint8_t kind) {
  switch (kind) {
    case kRadioMode: return 16;
    case kPublicAddressMode: return 4;
    case kMegaphoneMode: return 8;
    default: return 0;
  }
}

}  // namespace von_packet
