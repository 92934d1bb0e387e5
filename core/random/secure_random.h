#pragma once
// Unpredictable numbers for keys and secrets, from the operating system.
// Never seeded, never repeatable: tests and simulations use RandomGenerator.

#include <cstddef>
#include <cstdint>

class SecureRandom {
 public:
  // False when the system could not deliver; the buffer is then unusable.
  static bool Fill(void* buffer, size_t size);
  // Ends the process through the fatal-error funnel when the system cannot
  // deliver: a predictable secret is worse than none.
  static uint32_t NextU32();
};
