/*
 * Translates a layout kind into its speakers' directions and special channel numbers. The
 * two-argument SpeakerLayoutDirections sets the channel order: a speaker's position in its list is
 * its channel number. The span version runs it once for each single-bit kind and afterwards only
 * looks up the kept table. The index helpers repeat positions from the same lists, so a change of
 * order there must be carried over to them.
 */
#include "sound/panning/speaker_layout.h"

#include <array>
#include <bit>
#include <initializer_list>

namespace Sound {

namespace {

// 1 / sqrt(2), which gives the diagonal directions unit length.
constexpr float kDiagonal = 0.70710677f;

int32_t Fill(Vector3 (&out)[kMaxSpeakers], std::initializer_list<Speaker> speakers) {
  int32_t count = 0;
  // A list may hold at most kMaxSpeakers entries, which the 7.1 one reaches exactly.
  for (const Speaker speaker : speakers) out[count++] = SpeakerDirection(speaker);
  return count;
}

bool HasCenterAndLfe(uint32_t kind) {
  return kind == kSpeakers4Point1 || kind == kSpeakers5Point1 || kind == kSpeakers6Point1 ||
         kind == kSpeakers7Point1;
}

}  // namespace

Vector3 SpeakerDirection(Speaker speaker) {
  switch (speaker) {
    case Speaker::kTop:
      return {0.0f, 1.0f, 0.0f};
    case Speaker::kFrontLeft:
      return {-kDiagonal, 0.0f, kDiagonal};
    case Speaker::kFrontRight:
      return {kDiagonal, 0.0f, kDiagonal};
    case Speaker::kFrontCenter:
      return {0.0f, 0.0f, 1.0f};
    case Speaker::kLowFrequency:
      // With no direction its dot product with a sound's direction is 0, so panning starts this
      // channel from the same value wherever the sound is.
      return {0.0f, 0.0f, 0.0f};
    case Speaker::kBackLeft:
      return {-kDiagonal, 0.0f, -kDiagonal};
    case Speaker::kBackRight:
      return {kDiagonal, 0.0f, -kDiagonal};
    case Speaker::kLeft:
      return {-1.0f, 0.0f, 0.0f};
    case Speaker::kRight:
      return {1.0f, 0.0f, 0.0f};
    case Speaker::kBackCenter:
      return {0.0f, 0.0f, -1.0f};
  }
  return {0.0f, 0.0f, 0.0f};
}

std::span<const Vector3> SpeakerLayoutDirections(uint32_t kind) {
  struct Layout {
    Vector3 directions[kMaxSpeakers];
    int32_t count = 0;
  };
  // Bit k of the kind, for the kinds of the table.
  static const auto layouts = [] {
    // Built on the first call, once even with several threads, and not altered later, so returned
    // spans stay valid.
    std::array<Layout, 10> made{};
    for (size_t bit = 0; bit < made.size(); ++bit)
      made[bit].count = SpeakerLayoutDirections(1u << bit, made[bit].directions);
    return made;
  }();
  // Only a single set bit names a layout: for 3, 3 & 2 isn't zero and the span is empty.
  if (kind == 0 || (kind & (kind - 1)) != 0) return {};
  // Kind 8 has three zero bits below its set one, so it reads entry 3; kind 1024 would be entry
  // 10, just past the table.
  const auto bit = static_cast<size_t>(std::countr_zero(kind));
  if (bit >= layouts.size()) return {};
  return {layouts[bit].directions, static_cast<size_t>(layouts[bit].count)};
}

int32_t SpeakerLayoutDirections(uint32_t kind, Vector3 (&out)[kMaxSpeakers]) {
  using enum Speaker;
  switch (kind) {
    case kSpeakersMono:
      return Fill(out, {kTop});
    case kSpeakersStereo:
      return Fill(out, {kFrontLeft, kFrontRight});
    case kSpeakersWide:
      return Fill(out, {kLeft, kRight});
    case kSpeakers2Point1:
      return Fill(out, {kFrontLeft, kFrontRight, kFrontCenter});
    case kSpeakersQuad:
      return Fill(out, {kFrontLeft, kFrontRight, kBackLeft, kBackRight});
    case kSpeakersSurround:
      return Fill(out, {kLeft, kRight, kFrontCenter, kBackCenter});
    case kSpeakers4Point1:
      return Fill(out, {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kBackCenter});
    case kSpeakers5Point1:
      return Fill(out,
                  {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kBackLeft, kBackRight});
    case kSpeakers6Point1:
      return Fill(
          out, {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kLeft, kRight, kBackCenter});
    case kSpeakers7Point1:
      return Fill(out, {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kLeft, kRight,
                        kBackLeft, kBackRight});
    default:
      return 0;
  }
}

int32_t CenterChannelIndex(uint32_t kind) {
  return HasCenterAndLfe(kind) ? 2 : -1;
}
int32_t LfeChannelIndex(uint32_t kind) {
  return HasCenterAndLfe(kind) ? 3 : -1;
}

}  // namespace Sound
