#pragma once
// The pixel formats of a texture level and how one texel of a level held in
// memory reads as a 32-bit colour (alpha in bits 24-31, then red, green and
// blue).

#include <cstddef>
#include <cstdint>

enum class PacFormat : int32_t {
  P8 = 0,
  AI88 = 1,
  RGB565 = 2,
  ARGB1555 = 3,
  ARGB4444 = 4,
  ARGB8888 = 5,
  DXT1 = 6,
  DXT2 = 7,
  DXT3 = 8,
  DXT4 = 9,
  DXT5 = 10,
};

// The bytes of a level of that size: 4 per pixel for ARGB8888, half a byte
// for DXT1, one for DXT2 to DXT5 and two for every other format. 0 for a
// size that is not positive.
size_t TextureLevelBytes(int32_t format, int width, int height);

// Texel (x, y) of a level whose rows are `pitch` bytes apart, the caller
// having checked both against the level's size. Formats without a decoder
// here (the palette and the compressed blocks) read 0, transparent black.
uint32_t DecodeTexelArgb(int32_t format, const uint8_t* pixels, size_t pitch, int x, int y);
