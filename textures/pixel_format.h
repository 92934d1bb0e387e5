#pragma once
// The pixel formats of a texture level, a level's byte size, and how one
// pixel of a level held in memory reads as a 32-bit colour (alpha in bits
// 24-31, then red, green and blue).

#include <cstddef>
#include <cstdint>
#include <span>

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
  Unknown = 11,
};

// "P8" ... "DXT5", "Unknown"; null for values outside the table.
const char* PacFormatName(int32_t format);
// The names messages use: "88", "o565", "1555", ... "xxxx" for others.
const char* PacFormatShortName(int32_t format);
bool IsDxtFormat(int32_t format);

// The bytes of a level of that size: 4 per pixel for ARGB8888, half a byte
// for DXT1, one for DXT2 to DXT5 and two for every other format. 0 for a
// size that is not positive.
size_t PacLevelSize(int32_t format, int width, int height);

// Pixel (x, y) of a level `width` pixels wide whose rows lie back to back
// (block formats: rows of width / 4 blocks, rounded up). The palette
// format, unknown formats and positions outside the data read 0,
// transparent black, with a report.
uint32_t PacPixelArgb(int32_t format, std::span<const uint8_t> data, int width, int x, int y);
