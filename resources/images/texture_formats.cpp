/*
 * Answers size and layout questions about a texture from its DXGI format number, keeping no state
 * between calls. One table gives display names. One switch sorts the numbers into pixel formats,
 * block formats and unsized ones, and the unit size, row pitch, surface size and pixel fill all
 * build on it. The DDS level size and the row copy carry their own format lists, so a format added
 * to the switch must be added there too before they handle it. Sides are multiplied in 64 bits, so
 * that two 32-bit values cannot wrap.
 */
#include "resources/images/texture_formats.h"

#include <cstring>

namespace zrn {
namespace {

struct FormatName {
  uint32_t format;
  const char* text;
};

// Searched from the first entry: 71, 74 and 77 answer with their DXT names.
constexpr FormatName kFormatNames[] = {
    {0, "TEXFMT_UNKNOWN (DXGI_FORMAT_UNKNOWN)"},
    {1, "TEXFMT_TYPELESS_R32G32B32A32 (DXGI_FORMAT_R32G32B32A32_TYPELESS)"},
    {5, "TEXFMT_TYPELESS_R32G32B32 (DXGI_FORMAT_R32G32B32_TYPELESS)"},
    {15, "TEXFMT_TYPELESS_R32G32 (DXGI_FORMAT_R32G32_TYPELESS)"},
    {39, "TEXFMT_TYPELESS_R32 (DXGI_FORMAT_R32_TYPELESS)"},
    {9, "TEXFMT_TYPELESS_R16G16B16A16 (DXGI_FORMAT_R16G16B16A16_TYPELESS)"},
    {33, "TEXFMT_TYPELESS_R16G16 (DXGI_FORMAT_R16G16_TYPELESS)"},
    {53, "TEXFMT_TYPELESS_R16 (DXGI_FORMAT_R16_TYPELESS)"},
    {27, "TEXFMT_TYPELESS_R8G8B8A8 (DXGI_FORMAT_R8G8B8A8_TYPELESS)"},
    {48, "TEXFMT_TYPELESS_R8G8 (DXGI_FORMAT_R8G8_TYPELESS)"},
    {60, "TEXFMT_TYPELESS_R8 (DXGI_FORMAT_R8_TYPELESS)"},
    {44, "TEXFMT_TYPELESS_R24G8 (DXGI_FORMAT_R24G8_TYPELESS)"},
    {46, "TEXFMT_TYPELESS_R24X8 (DXGI_FORMAT_R24_UNORM_X8_TYPELESS)"},
    {47, "TEXFMT_TYPELESS_X24G8 (DXGI_FORMAT_X24_TYPELESS_G8_UINT)"},
    {45, "TEXFMT_D24S8 (DXGI_FORMAT_D24_UNORM_S8_UINT)"},
    {55, "TEXFMT_D16 (DXGI_FORMAT_D16_UNORM)"},
    {40, "TEXFMT_D32_FLOAT (DXGI_FORMAT_D32_FLOAT)"},
    {20, "TEXFMT_D32_FLOAT_S8X24 (DXGI_FORMAT_D32_FLOAT_S8X24_UINT)"},
    {85, "TEXFMT_R5G6B5 (DXGI_FORMAT_B5G6R5_UNORM)"},
    {86, "TEXFMT_A1R5G5B5 (DXGI_FORMAT_B5G5R5A1_UNORM)"},
    {65, "TEXFMT_A8 (DXGI_FORMAT_A8_UNORM)"},
    {61, "TEXFMT_R8 (DXGI_FORMAT_R8_UNORM)"},
    {49, "TEXFMT_R8G8 (DXGI_FORMAT_R8G8_UNORM)"},
    {51, "TEXFMT_V8U8 (DXGI_FORMAT_R8G8_SNORM)"},
    {87, "TEXFMT_A8R8G8B8 (DXGI_FORMAT_B8G8R8A8_UNORM)"},
    {91, "TEXFMT_A8R8G8B8_SRGB (DXGI_FORMAT_B8G8R8A8_UNORM_SRGB)"},
    {88, "TEXFMT_X8R8G8B8 (DXGI_FORMAT_B8G8R8X8_UNORM)"},
    {93, "TEXFMT_X8R8G8B8_SRGB (DXGI_FORMAT_B8G8R8X8_UNORM_SRGB)"},
    {35, "TEXFMT_R16G16 (DXGI_FORMAT_R16G16_UNORM)"},
    {37, "TEXFMT_V16U16 (DXGI_FORMAT_R16G16_SNORM)"},
    {56, "TEXFMT_R16 (DXGI_FORMAT_R16_UNORM)"},
    {11, "TEXFMT_R16G16B16A16 (DXGI_FORMAT_R16G16B16A16_UNORM)"},
    {24, "TEXFMT_R10G10B10A2 (DXGI_FORMAT_R10G10B10A2_UNORM)"},
    {42, "TEXFMT_R32U (DXGI_FORMAT_R32_UINT)"},
    {17, "TEXFMT_R32G32U (DXGI_FORMAT_R32G32_UINT)"},
    {7, "TEXFMT_R32G32B32U (DXGI_FORMAT_R32G32B32_UINT)"},
    {3, "TEXFMT_R32G32B32A32U (DXGI_FORMAT_R32G32B32A32_UINT)"},
    {54, "TEXFMT_R16F (DXGI_FORMAT_R16_FLOAT)"},
    {34, "TEXFMT_R16G16F (DXGI_FORMAT_R16G16_FLOAT)"},
    {10, "TEXFMT_R16G16B16A16F (DXGI_FORMAT_R16G16B16A16_FLOAT)"},
    {41, "TEXFMT_R32F (DXGI_FORMAT_R32_FLOAT)"},
    {16, "TEXFMT_R32G32F (DXGI_FORMAT_R32G32_FLOAT)"},
    {6, "TEXFMT_R32G32B32F (DXGI_FORMAT_R32G32B32_FLOAT)"},
    {2, "TEXFMT_R32G32B32A32F (DXGI_FORMAT_R32G32B32A32_FLOAT)"},
    {71, "TEXFMT_DXT1 (DXGI_FORMAT_BC1_UNORM)"},
    {74, "TEXFMT_DXT3 (DXGI_FORMAT_BC2_UNORM)"},
    {77, "TEXFMT_DXT5 (DXGI_FORMAT_BC3_UNORM)"},
    {71, "TEXFMT_BC1 (DXGI_FORMAT_BC1_UNORM)"},
    {72, "TEXFMT_BC1_SRGB (DXGI_FORMAT_BC1_UNORM_SRGB)"},
    {74, "TEXFMT_BC2 (DXGI_FORMAT_BC2_UNORM)"},
    {75, "TEXFMT_BC2_SRGB (DXGI_FORMAT_BC2_UNORM_SRGB)"},
    {77, "TEXFMT_BC3 (DXGI_FORMAT_BC3_UNORM)"},
    {78, "TEXFMT_BC3_SRGB (DXGI_FORMAT_BC3_UNORM_SRGB)"},
    {80, "TEXFMT_BC4 (DXGI_FORMAT_BC4_UNORM)"},
    {81, "TEXFMT_BC4_SNORM (DXGI_FORMAT_BC4_SNORM)"},
    {83, "TEXFMT_BC5 (DXGI_FORMAT_BC5_UNORM)"},
    {84, "TEXFMT_BC5_SNORM (DXGI_FORMAT_BC5_SNORM)"},
    {95, "TEXFMT_BC6 (DXGI_FORMAT_BC6H_UF16)"},
    {96, "TEXFMT_BC6_SNORM (DXGI_FORMAT_BC6H_SF16)"},
    {98, "TEXFMT_BC7 (DXGI_FORMAT_BC7_UNORM)"},
    {99, "TEXFMT_BC7_SRGB (DXGI_FORMAT_BC7_UNORM_SRGB)"},
};
// Pins the number of rows, so an entry dropped or added by accident stops the build.
static_assert(sizeof(kFormatNames) / sizeof(kFormatNames[0]) == 61);

enum class UnitClass { None, Pixel, Block };

// For Pixel, bytes counts one pixel; for Block, one 4x4 block; for None it is 0, which turns every
// product built on it into 0.
struct FormatUnit {
  UnitClass kind;
  uint32_t bytes;
};

// Having a name does not give a format a unit: 6 and the typeless 27 are in the name table but
// fall to the default here. Callers therefore have to treat 0 bytes as "no size known" and not as
// an empty surface.
FormatUnit UnitOf(uint32_t format) {
  switch (format) {
    case 2: case 3:
      return {UnitClass::Pixel, 16};
    case 10: case 11: case 16: case 17: case 20:
      return {UnitClass::Pixel, 8};
    case 24: case 34: case 35: case 37: case 40: case 41: case 42: case 45: case 46: case 47:
    case 87: case 88: case 91: case 93:
      return {UnitClass::Pixel, 4};
    case 49: case 51: case 54: case 55: case 56: case 85: case 86:
      return {UnitClass::Pixel, 2};
    case 61: case 65:
      return {UnitClass::Pixel, 1};
    case 71: case 80: case 81:
      return {UnitClass::Block, 8};
    case 74: case 77: case 83: case 84: case 95: case 96: case 98: case 99:
      return {UnitClass::Block, 16};
    default:
      return {UnitClass::None, 0};
  }
}

// Blocks along one side, rounded up: 4 pixels give 1 and 5 give 2. A side of 0 still counts as one
// block. The sum is widened first because n + 3 would wrap for the largest 32-bit values.
uint64_t Blocks(uint32_t n) { return n == 0 ? 1 : (uint64_t{n} + 3) / 4; }

}  // namespace

// The first match wins, so the order of the table decides which name a repeated number gets. The
// result is a string literal or the fallback, so it is never null and the caller does not free it.
const char* TextureFormatName(uint32_t format) {
  for (const FormatName& entry : kFormatNames) {
    if (entry.format == format) return entry.text;
  }
  return "unknown";
}

uint32_t TextureFormatUnitSize(uint32_t format) { return UnitOf(format).bytes; }

bool IsBlockTextureFormat(uint32_t format) { return UnitOf(format).kind == UnitClass::Block; }

uint32_t TextureRowPitch(uint32_t width, uint32_t format) {
  const FormatUnit unit = UnitOf(format);
  // The division by 4 comes last, so a width of 6 in format 71 gives 6 * 8 / 4 = 12 bytes, while
  // two whole blocks take 16. Use the block count, as the surface size does, where whole blocks
  // matter.
  if (unit.kind == UnitClass::Block) return static_cast<uint32_t>(uint64_t{width} * unit.bytes / 4);
  return static_cast<uint32_t>(uint64_t{width} * unit.bytes);
}

uint64_t TextureSurfaceSize(uint32_t width, uint32_t height, uint32_t depth, uint32_t format) {
  const FormatUnit unit = UnitOf(format);
  // A 5x5 surface of depth 1 in format 71 is 2 * 2 blocks of 8 bytes, 32 in all. Depth is not
  // rounded to blocks, and a depth of 0 gives 0.
  if (unit.kind == UnitClass::Block) return Blocks(width) * Blocks(height) * depth * unit.bytes;
  return uint64_t{width} * height * depth * unit.bytes;
}

uint32_t TextureMipCount(uint32_t width, uint32_t height, uint32_t depth) {
  uint32_t largest = width > height ? width : height;
  if (depth > largest) largest = depth;
  // Sizes of 0 and 1 both have a single level; returning here also keeps 0 out of the power-of-two
  // test below, which it would pass.
  if (largest <= 1) return 1;
  uint32_t log2 = 0;
  while ((largest >> (log2 + 1)) != 0) ++log2;
  // A power of two has one bit set, so clearing its lowest bit leaves 0. For 256, log2 is 8 and
  // the chain has 9 levels. For 5, log2 is 2 and the result is 4, the length of a chain that
  // halves rounding up: 5, 3, 2, 1.
  const bool powerOfTwo = (largest & (largest - 1)) == 0;
  return powerOfTwo ? log2 + 1 : log2 + 2;
}

// Keeps its own format list, narrower than the unit switch: 16 and 24 have a unit size there but
// give 0 here. Callers must read 0 as a format without a DDS size.
uint64_t DDSLevelSize(uint32_t format, uint32_t bitsPerPixelHint, uint32_t width, uint32_t height,
                      uint32_t depth) {
  const uint64_t whd = uint64_t{width} * height * depth;
  const uint64_t blocks = Blocks(width) * Blocks(height) * depth;
  switch (format) {
    case 2:
      return 16 * whd;
    case 10: case 11:
      return 8 * whd;
    case 34: case 35: case 41:
      return 4 * whd;
    case 49: case 54: case 56: case 85: case 86:
      return 2 * whd;
    case 61: case 65:
      return whd;
    case 87: case 88: case 91: case 93:
      // The hint matters only for these four formats: 10x10 pixels take 300 bytes with a hint of
      // 24 and 400 with any other value.
      return bitsPerPixelHint == 24 ? 3 * whd : 4 * whd;
    case 71: case 80: case 81:
      return blocks * 8;
    case 74: case 77: case 83: case 84: case 95: case 96: case 98: case 99:
      return blocks * 16;
    default:
      return 0;
  }
}

uint32_t DefaultTextureFormat(uint32_t flags, bool& noMips) {
  noMips = (flags & 0x80) != 0;
  return kFormatA8R8G8B8;
}

// Copies one depth slice. Each pitch only sets where the next row starts, and bytes between the
// end of a row and the next start are left alone. Both buffers must hold a full row at each start,
// and they must not overlap, since the rows go through memcpy.
void TextureCopyRows(uint32_t sourcePitch, const void* source, uint32_t destinationPitch, void* destination,
                     uint32_t width, uint32_t height, uint32_t format) {
  uint64_t rowBytes = 0;
  uint64_t rows = height;
  switch (format) {
    case 2: rowBytes = uint64_t{width} * 16; break;
    case 87: case 88: rowBytes = uint64_t{width} * 4; break;
    case 49: rowBytes = uint64_t{width} * 2; break;
    case 61: case 65: rowBytes = width; break;
    case 71: case 80: case 81:
      // Whole blocks are copied, so a width of 6 in format 71 moves 16 bytes a row, and a height
      // of 6 makes two block rows. Both pitches then step from block row to block row, not from
      // pixel row to pixel row.
      rowBytes = Blocks(width) * 8;
      rows = Blocks(height);
      break;
    case 74: case 77: case 83: case 84: case 95: case 96: case 98: case 99:
      rowBytes = Blocks(width) * 16;
      rows = Blocks(height);
      break;
    default:
      return;
  }
  const auto* from = static_cast<const unsigned char*>(source);
  auto* to = static_cast<unsigned char*>(destination);
  for (uint64_t row = 0; row < rows; ++row) {
    std::memcpy(to + row * destinationPitch, from + row * sourcePitch, rowBytes);
  }
}

void FillPixels(void* buffer, uint32_t pitch, uint32_t format, uint32_t width, uint32_t height, uint64_t value) {
  const uint32_t unit = TextureFormatUnitSize(format);
  if (unit != 1 && unit != 2 && unit != 4 && unit != 8) return;
  // The unit check alone would let 8-byte block formats such as 71 through, and the loops below
  // would then write one unit per pixel instead of one per block.
  if (IsBlockTextureFormat(format)) return;
  auto* rows = static_cast<unsigned char*>(buffer);
  // The narrowing keeps the low bytes of the value: 0x11223344 in format 85 stores 0x3344 in each
  // pixel. Taking them by cast gives the same number on any byte order.
  const uint8_t byte = static_cast<uint8_t>(value);
  const uint16_t half = static_cast<uint16_t>(value);
  const uint32_t word = static_cast<uint32_t>(value);
  for (uint32_t row = 0; row < height; ++row) {
    unsigned char* const at = rows + uint64_t{row} * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      switch (unit) {
        case 1: at[x] = byte; break;
        // Stored through memcpy because neither the buffer nor the pitch has to be aligned to the
        // unit size.
        case 2: std::memcpy(at + 2 * uint64_t{x}, &half, 2); break;
        case 4: std::memcpy(at + 4 * uint64_t{x}, &word, 4); break;
        default: std::memcpy(at + 8 * uint64_t{x}, &value, 8); break;
      }
    }
  }
}

}  // namespace zrn
