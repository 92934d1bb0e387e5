#pragma once
// The 32 pseudo-random bytes that peers derive from two shared seeds, and the
// rolling hash that folds them (with an optional text) into a protocol value.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kSeededByteCount = 32;
using SeededByteArray = std::array<uint8_t, kSeededByteCount>;

// Draws the bytes from a congruential state started at InterleaveBits(seed1,
// seed2); each byte is in 0..254.
SeededByteArray SeededBytes(int32_t seed1, int32_t seed2);

// The rolling hash's multiplier. Peers must share it: changing it changes
// every value derived with it.
inline constexpr uint32_t kRollingHashMultiplier = 0x9E3779B1u;

// A two-word rolling hash; the caller chooses the starting words.
struct RollingHash {
  uint32_t h = 0;
  uint32_t m = 1;

  // Folds in one run of bytes, its length first.
  void AddRun(const void* bytes, size_t count);
  // Folds in the text (when given and count > 0), then the seeded bytes as one run.
  void AddSeededBytes(int32_t seed1, int32_t seed2, const char* text, int count);
};
