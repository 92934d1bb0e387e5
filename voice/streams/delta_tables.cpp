/*
 * Turns delta codes into signed sample steps: four-bit codes by a fixed table, eight-bit codes by
 * a table of powers computed on first use, with the code's sign put on afterwards.
 */
#include "voice/streams/delta_tables.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<int32_t, 16> kFourBitDeltas = {-8192, -4096, -2048, -1024, -512, -256, -64, 0,
                                                    64,    256,   512,   1024,  2048, 4096, 8192, 0};

// |code|-th powers of a base of 32768^(1/127): the largest code steps by
// the whole 16-bit range.
std::array<int32_t, 128> MakeEightBitMagnitudes() {
  const auto base = static_cast<float>(std::pow(32768.0, 0.007874016));
  std::array<int32_t, 128> magnitudes{};
  // Entry 0 stays zero. Repeated squaring builds each power: code 5 (binary 101) multiplies base^1
  // by base^4.
  for (int code = 1; code < 128; ++code) {
    double power = 1.0;
    double square = base;
    for (int exponent = code; exponent > 0; exponent >>= 1) {
      if ((exponent & 1) != 0) power *= square;
      square *= square;
    }
    magnitudes[static_cast<size_t>(code)] = static_cast<int32_t>(std::nearbyint(static_cast<float>(power)));
  }
  return magnitudes;
}

}  // namespace

int32_t FourBitDelta(uint32_t nibble) { return kFourBitDeltas[nibble & 15u]; }

int32_t EightBitDelta(int8_t code) {
  static const std::array<int32_t, 128> magnitudes = MakeEightBitMagnitudes();
  // -128 must leave here: its magnitude, 128, would index one past the table's end.
  if (code == 0 || code == -128) return 0;
  return code > 0 ? magnitudes[static_cast<size_t>(code)] : -magnitudes[static_cast<size_t>(-code)];
}
