#pragma once
// Deterministic randomness from integers: per-seed values, a three-word mix
// and the interleaved 12-bit key of two small coordinates.

#include <cstdint>

// A value in [0, 1] that depends only on the seed (an integer hash of it).
float RandomFromSeed(int32_t seed);

// Mixes three words into one; the landscape's per-position randomness.
int32_t HashMix3(int32_t a, int32_t b, int32_t c);

// A 12-bit key from the low six bits of each argument, most significant
// first: a0 b0 a1 b1 ... a5 b5 (a0 = bit 0 of a becomes bit 11 of the key).
int32_t InterleaveBits(int32_t a, int32_t b);
inline void InterleaveBitsOut(int32_t a, int32_t b, int32_t* out) {
  *out = InterleaveBits(a, b);
}
