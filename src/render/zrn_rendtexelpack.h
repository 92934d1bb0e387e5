#pragma once
// Texel packers: pixels of three source layouts (four floats in 0..1, four
// 16-bit values, four bytes; red, green, blue, alpha) converted into packed
// 8-, 16- and 32-bit destination layouts, over memory the caller owns.

#include <cstdint>

namespace zrn {

using TexelPacker = void (*)(void* destination, const void* source, uint32_t count);

inline constexpr uint32_t kTexelSourceLayouts = 3;
inline constexpr uint32_t kTexelDestinations = 16;

// [source layout][destination]; null where no packer exists (destinations
// 14 and 15, and 0 to 3 from 16-bit channels).
extern const TexelPacker TexelPackTable[kTexelSourceLayouts][kTexelDestinations];

}  // namespace zrn
