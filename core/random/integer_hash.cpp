#include "core/random/integer_hash.h"

namespace {

// Arithmetic right shift of the word read as a signed value; the hashes below
// are defined on signed words with wrapping arithmetic.
constexpr uint32_t Sar(uint32_t value, int bits) {
  return static_cast<uint32_t>(static_cast<int32_t>(value) >> bits);
}

}  // namespace

float RandomFromSeed(int32_t seed) {
  uint32_t x = static_cast<uint32_t>(seed);
  x = x ^ Sar(x, 16) ^ 61u;
  x *= 9u;
  x ^= Sar(x, 4);
  x *= 668265261u;
  x ^= Sar(x, 15);
  return static_cast<float>(x & 0x7FFFu) * (1.0f / 32767.0f);
}

int32_t HashMix3(int32_t a, int32_t b, int32_t c) {
  // The 96-bit mix with its words in the roles (a, c, b).
  uint32_t ja = static_cast<uint32_t>(a);
  uint32_t jb = static_cast<uint32_t>(c);
  uint32_t jc = static_cast<uint32_t>(b);
  ja -= jb, ja -= jc, ja ^= Sar(jc, 13);
  jb -= jc, jb -= ja, jb ^= ja << 8;
  jc -= ja, jc -= jb, jc ^= Sar(jb, 13);
  ja -= jb, ja -= jc, ja ^= Sar(jc, 12);
  jb -= jc, jb -= ja, jb ^= ja << 16;
  jc -= ja, jc -= jb, jc ^= Sar(jb, 5);
  ja -= jb, ja -= jc, ja ^= Sar(jc, 3);
  jb -= jc, jb -= ja, jb ^= ja << 10;
  jc -= ja, jc -= jb, jc ^= Sar(jb, 15);
  return static_cast<int32_t>(jc);
}

int32_t InterleaveBits(int32_t a, int32_t b) {
  int32_t key = 0;
  for (int bit = 0; bit < 6; ++bit) {
    key |= ((a >> bit) & 1) << (11 - 2 * bit);
    key |= ((b >> bit) & 1) << (10 - 2 * bit);
  }
  return key;
}
