/*
 * Converts runs of texels into packed integers, with one function instantiated per supported pair
 * of source and destination layout. Pack walks the texels, Channel brings a channel to its field's
 * width, and the shifted fields are joined and written in the destination's size. Callers pick the
 * function from TexelPackTable and must check it for null. Texels are taken as contiguous, without
 * a row pitch, and both memory blocks must hold count of them.
 */
#include "src/render/zrn_rendtexelpack.h"

#include <cmath>
#include <cstring>

namespace zrn {
namespace {

struct TexelField {
  uint8_t channel;  // 0 red, 1 green, 2 blue, 3 alpha
  uint8_t bits;
  uint8_t shift;
};

struct TexelLayout {
  uint8_t bytes;
  uint8_t fieldCount;
  TexelField fields[4];
};

// The position here is the column in TexelPackTable, so the two orders must agree. Bits that no
// field covers are written as 0; entry 4 has no fields and yields two zero bytes per texel.
constexpr TexelLayout kTexelLayouts[14] = {
    {4, 2, {{0, 16, 16}, {1, 16, 0}}},
    {4, 3, {{0, 8, 16}, {1, 8, 8}, {2, 8, 0}}},
    {4, 4, {{3, 8, 24}, {0, 8, 16}, {1, 8, 8}, {2, 8, 0}}},
    {4, 3, {{0, 8, 16}, {1, 8, 8}, {2, 8, 0}}},
    {2, 0, {}},
    {2, 2, {{3, 8, 8}, {0, 8, 0}}},
    {2, 2, {{0, 8, 8}, {1, 8, 0}}},
    {2, 3, {{0, 5, 11}, {1, 6, 5}, {2, 5, 0}}},
    {2, 3, {{0, 6, 10}, {1, 5, 5}, {2, 5, 0}}},
    {2, 3, {{0, 5, 10}, {1, 5, 5}, {2, 5, 0}}},
    {2, 4, {{3, 1, 15}, {0, 5, 10}, {1, 5, 5}, {2, 5, 0}}},
    {2, 4, {{3, 4, 12}, {0, 4, 8}, {1, 4, 4}, {2, 4, 0}}},
    {1, 1, {{3, 8, 0}}},
    {1, 1, {{0, 8, 0}}},
};

constexpr uint32_t kTexelSourceBytes[kTexelSourceLayouts] = {16, 8, 4};

uint32_t FieldMax(uint32_t bits) {
  // Shifting a 32-bit value by 32 is undefined in C++, hence the separate case; 5 bits give 31.
  return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// A channel of a source texel as an n-bit field.
template <uint32_t Layout>
uint32_t Channel(const uint8_t* texel, uint32_t channel, uint32_t bits) {
  if constexpr (Layout == 0) {
    float value;
    std::memcpy(&value, texel + 4 * channel, 4);
    // Outside 0..1 (or not a number) the field would overflow: clamp.
    if (!(value > 0)) return 0;
    if (value >= 1) return FieldMax(bits);
    return static_cast<uint32_t>(value * static_cast<float>(FieldMax(bits)));
  } else if constexpr (Layout == 1) {
    uint16_t value;
    std::memcpy(&value, texel + 2 * channel, 2);
    // Keeps the top bits: 0x8000 as a 5-bit field is 16. The shift needs fields of at most 16
    // bits, which the layouts keep to.
    return value >> (16 - bits);
  } else {
    // Multiplies before dividing, then truncates: 128 as a 6-bit field is 128 x 63 / 255 = 31.
    return texel[channel] * FieldMax(bits) / 255;
  }
}

template <uint32_t Layout, uint32_t Index>
void Pack(void* destination, const void* source, uint32_t count) {
  constexpr TexelLayout kLayout = kTexelLayouts[Index];
  auto* out = static_cast<uint8_t*>(destination);
  const auto* in = static_cast<const uint8_t*>(source);
  for (uint32_t i = 0; i < count; ++i, in += kTexelSourceBytes[Layout], out += kLayout.bytes) {
    uint32_t packed = 0;
    // Source bytes 255, 128, 0 with entry 7 give 31 << 11 | 31 << 5 | 0 = 0xFBE0.
    for (uint32_t f = 0; f < kLayout.fieldCount; ++f)
      packed |= Channel<Layout>(in, kLayout.fields[f].channel, kLayout.fields[f].bits)
                << kLayout.fields[f].shift;
    if constexpr (kLayout.bytes == 4) {
      std::memcpy(out, &packed, 4);
    } else if constexpr (kLayout.bytes == 2) {
      const auto value = static_cast<uint16_t>(packed);
      std::memcpy(out, &value, 2);
    } else {
      *out = static_cast<uint8_t>(packed);
    }
  }
}

}  // namespace

const TexelPacker TexelPackTable[kTexelSourceLayouts][kTexelDestinations] = {
    {Pack<0, 0>, Pack<0, 1>, Pack<0, 2>, Pack<0, 3>, Pack<0, 4>, Pack<0, 5>, Pack<0, 6>, Pack<0, 7>,
     Pack<0, 8>, Pack<0, 9>, Pack<0, 10>, Pack<0, 11>, Pack<0, 12>, Pack<0, 13>, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, Pack<1, 4>, Pack<1, 5>, Pack<1, 6>, Pack<1, 7>, Pack<1, 8>,
     Pack<1, 9>, Pack<1, 10>, Pack<1, 11>, Pack<1, 12>, Pack<1, 13>, nullptr, nullptr},
    {Pack<2, 0>, Pack<2, 1>, Pack<2, 2>, Pack<2, 3>, Pack<2, 4>, Pack<2, 5>, Pack<2, 6>, Pack<2, 7>,
     Pack<2, 8>, Pack<2, 9>, Pack<2, 10>, Pack<2, 11>, Pack<2, 12>, Pack<2, 13>, nullptr, nullptr},
};

}  // namespace zrn
