#pragma once
// Small Ogg videos the tests write themselves: flat Theora frames, and a
// Vorbis sound track after them when asked for.

#include <cstdint>
#include <vector>

namespace vorn::test {

inline constexpr int kVideoSide = 16;

// One picture of a single colour; `duplicates` more packets repeat it.
struct VideoFrame {
  uint8_t y, cb, cr;
  int duplicates = 0;
};

// A 16 x 16 video at `fps`, with (when `audioSeconds` is above 0) a mono
// sound track of that length at `rate`.
std::vector<uint8_t> EncodeVideo(const std::vector<VideoFrame>& frames, int fps,
                                 double audioSeconds = 0.0, int rate = 8000);

}  // namespace vorn::test
