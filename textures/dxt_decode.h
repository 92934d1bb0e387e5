#pragma once
// Software decoding of DXT1 to DXT5 blocks: whole levels into the 16-bit
// formats the older texture layer keeps in memory, and single pixels as
// 32-bit colours. The palettes round exactly as the files' makers expect,
// so a decoded texel compares equal to the one the drawing engine shows.

#include <cstdint>
#include <span>

namespace dxt {

// The four entries of a block's colour palette, 5-6-5 bits a channel.
struct ColorPalette {
  uint8_t r[4];
  uint8_t g[4];
  uint8_t b[4];
  bool entry3Transparent;  // only meaningful with 1-bit alpha: c1 >= c0
};

// fourColorAlways: the rule of DXT2 to DXT5 colour blocks, which use the
// interpolated four-colour palette whatever the order of c0 and c1.
ColorPalette BlockColorPalette(uint16_t c0, uint16_t c1, bool fourColorAlways);
// The eight alpha values of a DXT4/DXT5 block.
void DXT5AlphaPalette(uint8_t a0, uint8_t a1, uint8_t (&out)[8]);

// (i - 64) / 3 truncated toward zero, for differences of -63 to 63.
int8_t DivBy3(int difference);

// Whole levels: source rows of ceil(width / 4) blocks, destination rows of
// width 2-byte pixels back to back. Pixels outside the level are not
// written; a source shorter than the blocks leaves the missing blocks'
// pixels unwritten.
void DecodeDXT1Image1555(std::span<const uint8_t> blocks, int width, int height,
                         std::span<uint8_t> dst);
void DecodeDXT3Image4444(std::span<const uint8_t> blocks, int width, int height,
                         std::span<uint8_t> dst);
void DecodeDXT5Image4444(std::span<const uint8_t> blocks, int width, int height,
                         std::span<uint8_t> dst);

// One pixel (x, y in 0..3) of an 8-byte colour block as ARGB8888.
uint32_t DXTColorPixel(const uint8_t* block, int x, int y, bool oneBitAlpha);

}  // namespace dxt
