#pragma once
// The speaker layouts an output can have, each a bit value naming its
// speakers in channel order, and their directions in listener space
// (x to the right, y up, z to the front).

#include <cstdint>
#include <span>

#include "core/math/vector3.h"

namespace Sound {

enum SpeakerLayout : uint32_t {
  kSpeakersNone = 0,
  kSpeakersMono = 1,
  kSpeakersStereo = 2,
  kSpeakersWide = 4,
  kSpeakers2Point1 = 8,
  kSpeakersQuad = 16,
  kSpeakersSurround = 32,
  kSpeakers4Point1 = 64,
  kSpeakers5Point1 = 128,
  kSpeakers6Point1 = 256,
  kSpeakers7Point1 = 512,
};

enum class Speaker : uint8_t {
  kTop,
  kFrontLeft,
  kFrontRight,
  kFrontCenter,
  kLowFrequency,
  kBackLeft,
  kBackRight,
  kLeft,
  kRight,
  kBackCenter,
};

inline constexpr int32_t kMaxSpeakers = 8;

Vector3 SpeakerDirection(Speaker speaker);
// The directions of the layout's speakers in channel order; how many (0 for
// a kind outside the table).
int32_t SpeakerLayoutDirections(uint32_t kind, Vector3 (&out)[kMaxSpeakers]);
// The same directions, kept for the life of the process.
std::span<const Vector3> SpeakerLayoutDirections(uint32_t kind);
// The front centre and the low-frequency channel of the layouts that have
// them (4.1 and up), else -1.
int32_t CenterChannelIndex(uint32_t kind);
int32_t LfeChannelIndex(uint32_t kind);

}  // namespace Sound
