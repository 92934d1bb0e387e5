/*
 * Expands two seeds into repeatable bytes and folds byte runs into a hash.
 */
#include "core/random/seeded_bytes.h"

#include <cmath>

#include "core/random/integer_hash.h"
#include "core/random/random_generator.h"

SeededByteArray SeededBytes(int32_t seed1, int32_t seed2) {
  // Only the low six bits of each seed count, so seeds 1 and 65 give the same bytes.
  uint32_t state = static_cast<uint32_t>(InterleaveBits(seed1, seed2));
  SeededByteArray bytes;
  for (uint8_t& byte : bytes) {
    // A draw of 0.5 becomes 127.
    const float value = std::nearbyint(RandomFloat(state) * 255.0f - 0.5f);
    byte = static_cast<uint8_t>(value < 0.0f ? 0.0f : (value > 254.0f ? 254.0f : value));
  }
  return bytes;
}

void RollingHash::AddRun(const void* bytes, size_t count) {
  h = static_cast<uint32_t>(count) + h * m;
  m *= kRollingHashMultiplier;
  const auto* data = static_cast<const int8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    // Bytes are sign-extended: 0xFF adds 0xFFFFFFFF, not 255. The multiplier changes after each
    // step, so order matters.
    h = static_cast<uint32_t>(static_cast<int32_t>(data[i])) + m * h;
    m *= kRollingHashMultiplier;
  }
}

void RollingHash::AddSeededBytes(int32_t seed1, int32_t seed2, const char* text, int count) {
  if (text && count > 0) AddRun(text, static_cast<size_t>(count));
  const SeededByteArray bytes = SeededBytes(seed1, seed2);
  AddRun(bytes.data(), bytes.size());
}
