/*
 * Turns compressed 4x4 blocks into 16-bit pixels for whole levels, or into one 32-bit pixel. The
 * level decoders share ForEachBlock, which walks the blocks, clips them at the level's edges and
 * writes the bytes, while each passes a function that fills the 16 values of one block. The
 * colours come from BlockColorPalette in each case; the formats differ in where alpha is stored
 * and in the rule for the fourth colour. The rounding is done by a table and by float arithmetic
 * and decides the exact texel values, so it is not to be simplified.
 */
#include "textures/dxt_decode.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dxt {
namespace {

// The index is shifted by 64 to allow negative differences: slot 0 holds -21, slot 64 holds 0 and
// slot 127 holds 21.
constexpr std::array<int8_t, 128> MakeDivBy3Table() {
  std::array<int8_t, 128> table{};
  for (int i = 0; i < 128; ++i) table[i] = static_cast<int8_t>((i - 64) / 3);
  return table;
}

constexpr std::array<int8_t, 128> kDivBy3Table = MakeDivBy3Table();

uint16_t Read16(const uint8_t* at) {
  // Put together byte by byte, low byte first, so neither the alignment of the block nor the byte
  // order of the machine matters.
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Read32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void ChannelEntries(int ch0, int ch1, int mode, uint8_t (&out)[4]) {
  out[0] = static_cast<uint8_t>(ch0);
  out[1] = static_cast<uint8_t>(ch1);
  if (mode < 0) {
    // Four-colour case, each middle entry measured from its own end: 10 and 20 give a third of 3
    // and so 13 and 17; 31 and 0 give -10 and so 21 and 10.
    const int third = DivBy3(ch1 - ch0);
    out[2] = static_cast<uint8_t>(ch0 + third);
    out[3] = static_cast<uint8_t>(ch1 - third);
  } else if (mode == 0) {
    out[1] = out[2] = out[3] = static_cast<uint8_t>(ch0);
  } else {
    // The shift rounds down, also for negative differences: 20 and 15 give -5 >> 1 = -3 and so 17.
    // Entry 3 gets the midpoint too; whether it is transparent is kept apart in the palette.
    out[2] = out[3] = static_cast<uint8_t>(ch0 + ((ch1 - ch0) >> 1));
  }
}

// n / 7 and n / 5 as the palette's makers round them, in single precision.
uint8_t Div7(int n) {
  // Subtracting a half before rounding to nearest acts much like rounding down: 1278 / 7 = 182.57
  // becomes 182.07 and then 182. The caller's + 3 turns that into rounding to nearest.
  return static_cast<uint8_t>(std::rintf(static_cast<float>(n) * 0.14285715f - 0.5f));
}
uint8_t Div5(int n) {
  // Exact multiples land on a half, where the default rounding mode goes to the even number: 5
  // gives rintf(0.5) = 0, but 10 gives rintf(1.5) = 2. Integer division would differ.
  return static_cast<uint8_t>(std::rintf(static_cast<float>(n) * 0.2f - 0.5f));
}

uint32_t Index2(uint32_t word, int x, int y) {
  // Two bits a pixel, row by row from the lowest bit: x = 1, y = 2 is pixel 9 and sits at bit 18.
  return (word >> (2 * (x + 4 * y))) & 3;
}

// Calls block(data, values) for every block that the source holds, which
// fills the block's 16 pixels (row by row), and writes those inside the
// level into dst.
template <class BlockFn>
void ForEachBlock(std::span<const uint8_t> blocks, size_t blockBytes, int width, int height,
                  std::span<uint8_t> dst, BlockFn decode) {
  if (width <= 0 || height <= 0) return;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  // A destination too small for the whole level gets nothing at all, not a part of it.
  if (dst.size() < w * h * 2) return;
  // Rounded up, so a width of 5 takes two blocks across, and the second gives just one column.
  const size_t blocksAcross = (w + 3) / 4;
  const size_t blocksDown = (h + 3) / 4;
  uint16_t values[16];
  for (size_t by = 0; by < blocksDown; ++by) {
    for (size_t bx = 0; bx < blocksAcross; ++bx) {
      const size_t at = (by * blocksAcross + bx) * blockBytes;
      // Offsets only grow, so the first block that does not fit ends the whole walk.
      if (at + blockBytes > blocks.size()) return;
      decode(blocks.data() + at, values);
      const size_t rows = std::min<size_t>(4, h - by * 4);
      const size_t columns = std::min<size_t>(4, w - bx * 4);
      for (size_t y = 0; y < rows; ++y) {
        // Start of this pixel row in bytes: full level rows above it, plus the block's first
        // column, times two bytes a pixel.
        uint8_t* const out = dst.data() + ((by * 4 + y) * w + bx * 4) * 2;
        for (size_t x = 0; x < columns; ++x) {
          out[2 * x] = static_cast<uint8_t>(values[y * 4 + x]);
          out[2 * x + 1] = static_cast<uint8_t>(values[y * 4 + x] >> 8);
        }
      }
    }
  }
}

// Keeps the top four bits of each channel, from 5, 6 and 5 bits, and leaves bits 12 to 15 clear
// for the caller's alpha.
uint32_t Entry4444(const ColorPalette& palette, uint32_t i) {
  return static_cast<uint32_t>(palette.r[i] >> 1) << 8 |
         static_cast<uint32_t>(palette.g[i] >> 2) << 4 | static_cast<uint32_t>(palette.b[i] >> 1);
}

}  // namespace

int8_t DivBy3(int difference) {
  // There is no range check: the difference must lie in -64 to 63. Channels of 5 or 6 bits differ
  // by 63 at most, so the palette code stays inside.
  return kDivBy3Table[static_cast<size_t>(64 + difference)];
}

ColorPalette BlockColorPalette(uint16_t c0, uint16_t c1, bool fourColorAlways) {
  // The order is that of the whole 16-bit words, not of single channels, so one mode holds for
  // red, green and blue alike.
  const int mode = fourColorAlways || c1 < c0 ? -1 : (c1 == c0 ? 0 : 1);
  ColorPalette palette{};
  ChannelEntries(c0 >> 11, c1 >> 11, mode, palette.r);
  ChannelEntries((c0 >> 5) & 0x3F, (c1 >> 5) & 0x3F, mode, palette.g);
  ChannelEntries(c0 & 0x1F, c1 & 0x1F, mode, palette.b);
  palette.entry3Transparent = c1 >= c0;
  return palette;
}

void DXT5AlphaPalette(uint8_t a0, uint8_t a1, uint8_t (&out)[8]) {
  out[0] = a0;
  out[1] = a1;
  // With a0 above a1 there are six steps in between. Otherwise, equal values included, there are
  // four, and the last two entries are fixed at 0 and 255. For 255 and 0 the third entry is Div7(6
  // * 255 + 3).
  if (a0 > a1) {
    for (int i = 1; i <= 6; ++i) out[1 + i] = Div7((7 - i) * a0 + i * a1 + 3);
  } else {
    for (int i = 1; i <= 4; ++i) out[1 + i] = Div5((5 - i) * a0 + i * a1 + 2);
    out[6] = 0;
    out[7] = 255;
  }
}

void DecodeDXT1Image1555(std::span<const uint8_t> blocks, int width, int height,
                         std::span<uint8_t> dst) {
  ForEachBlock(blocks, 8, width, height, dst, [](const uint8_t* block, uint16_t(&values)[16]) {
    const ColorPalette palette = BlockColorPalette(Read16(block), Read16(block + 2), false);
    uint16_t entries[4];
    for (uint32_t i = 0; i < 4; ++i) {
      // A transparent entry loses just its alpha bit and keeps the midpoint colour.
      const bool opaque = i != 3 || !palette.entry3Transparent;
      entries[i] = static_cast<uint16_t>(
          (opaque ? 0x8000u : 0u) | static_cast<uint32_t>(palette.r[i]) << 10 |
          static_cast<uint32_t>(palette.g[i] >> 1) << 5 | palette.b[i]);
    }
    const uint32_t indices = Read32(block + 4);
    // Sixteen 2-bit indices, with pixel 0 in the lowest bits.
    for (int p = 0; p < 16; ++p) values[p] = entries[(indices >> (2 * p)) & 3];
  });
}

void DecodeDXT3Image4444(std::span<const uint8_t> blocks, int width, int height,
                         std::span<uint8_t> dst) {
  ForEachBlock(blocks, 16, width, height, dst, [](const uint8_t* block, uint16_t(&values)[16]) {
    // The first 8 bytes hold alpha, so the two colours start at byte 8 and the indices at byte 12.
    const ColorPalette palette = BlockColorPalette(Read16(block + 8), Read16(block + 10), true);
    uint16_t entries[4];
    for (uint32_t i = 0; i < 4; ++i) entries[i] = static_cast<uint16_t>(Entry4444(palette, i));
    const uint32_t indices = Read32(block + 12);
    for (int p = 0; p < 16; ++p) {
      // Each row has a 16-bit word with four bits a pixel: pixel 6 is in row 1, column 2, so it
      // reads bytes 2 and 3 and shifts by 8.
      const uint32_t alpha = (Read16(block + 2 * (p / 4)) >> (4 * (p % 4))) & 0xF;
      values[p] = static_cast<uint16_t>(alpha << 12 | entries[(indices >> (2 * p)) & 3]);
    }
  });
}

void DecodeDXT5Image4444(std::span<const uint8_t> blocks, int width, int height,
                         std::span<uint8_t> dst) {
  ForEachBlock(blocks, 16, width, height, dst, [](const uint8_t* block, uint16_t(&values)[16]) {
    const ColorPalette palette = BlockColorPalette(Read16(block + 8), Read16(block + 10), true);
    uint16_t entries[4];
    for (uint32_t i = 0; i < 4; ++i) entries[i] = static_cast<uint16_t>(Entry4444(palette, i));
    uint8_t alphas[8];
    DXT5AlphaPalette(block[0], block[1], alphas);
    uint64_t bits = 0;
    // The sixteen 3-bit indices cross byte borders, so the six bytes are first joined into one
    // 48-bit number; pixel 15 then uses bits 45 to 47.
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    const uint32_t indices = Read32(block + 12);
    for (int p = 0; p < 16; ++p) {
      // The 4-bit list: every value shifted, 15 in place of 255.
      const uint32_t alpha = alphas[(bits >> (3 * p)) & 7] >> 4;
      values[p] = static_cast<uint16_t>(alpha << 12 | entries[(indices >> (2 * p)) & 3]);
    }
  });
}

uint32_t DXTColorPixel(const uint8_t* block, int x, int y, bool oneBitAlpha) {
  const ColorPalette palette = BlockColorPalette(Read16(block), Read16(block + 2), !oneBitAlpha);
  const uint32_t i = Index2(Read32(block + 4), x, y);
  // Fixed-point factors that stretch 5 or 6 bits to 8 and reach the full range: 31 * 2106 / 256 =
  // 255 for red, 63 * 8290 / 2048 = 255 for green and 31 * 8424 / 1024 = 255 for blue.
  const uint32_t r = palette.r[i] * 2106u / 256u;
  const uint32_t g = palette.g[i] * 8290u / 2048u;
  const uint32_t b = palette.b[i] * 8424u / 1024u;
  // The index has to be tested as well, since the palette flag speaks of entry 3 alone. The colour
  // bits stay in the result even when alpha is 0.
  const bool transparent = oneBitAlpha && i == 3 && palette.entry3Transparent;
  return (transparent ? 0u : 0xFF000000u) | r << 16 | g << 8 | b;
}

}  // namespace dxt
