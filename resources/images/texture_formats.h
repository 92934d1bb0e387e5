#pragma once
// Texture formats are DXGI format numbers. These are the names the tools
// and messages show and the size rules every texture and image operation
// shares: bytes per pixel or per 4x4 block, row pitch, surface size, the
// length of a mip chain and the size of a level in a DDS file. Formats
// outside the size classes have unit size 0 and size 0 in every rule.

#include <cstdint>

namespace zrn {

// The formats the loaders and tools name.
enum TextureFormatNumber : uint32_t {
  kFormatUnknown = 0,
  kFormatR32G32B32A32Float = 2,
  kFormatR8G8 = 49,
  kFormatR8 = 61,
  kFormatA8 = 65,
  kFormatBC1 = 71,
  kFormatBC2 = 74,
  kFormatBC3 = 77,
  kFormatA1R5G5B5 = 86,
  kFormatA8R8G8B8 = 87,
  kFormatX8R8G8B8 = 88,
};

// "TEXFMT_... (DXGI_FORMAT_...)", or "unknown".
const char* TextureFormatName(uint32_t format);
// Bytes per pixel, or per block for block formats; 0 outside the classes.
uint32_t TextureFormatUnitSize(uint32_t format);
// Whether the format stores 4x4 blocks of 8 or 16 bytes.
bool IsBlockTextureFormat(uint32_t format);
// Bytes of one row; for block formats width x block size / 4, so a partial
// block is not counted whole.
uint32_t TextureRowPitch(uint32_t width, uint32_t format);
// Bytes of a surface; block formats count ceil(n / 4) blocks a side, and
// at least one.
uint64_t TextureSurfaceSize(uint32_t width, uint32_t height, uint32_t depth, uint32_t format);
// Levels of a full chain, one more for sizes that are not powers of two.
uint32_t TextureMipCount(uint32_t width, uint32_t height, uint32_t depth);
// Bytes of one level as a DDS file stores it; a bits hint of 24 stores the
// 4-byte colour formats in 3 bytes a pixel.
uint64_t DDSLevelSize(uint32_t format, uint32_t bitsPerPixelHint, uint32_t width, uint32_t height,
                      uint32_t depth);
// The format textures take by default (87), and whether flag 0x80 asks for
// no mips.
uint32_t DefaultTextureFormat(uint32_t flags, bool& noMips);
// Copies a surface between two pitches, row by row (block row by block
// row); formats it does not list copy nothing.
void TextureCopyRows(uint32_t sourcePitch, const void* source, uint32_t destinationPitch, void* destination,
                     uint32_t width, uint32_t height, uint32_t format);
// Fills each of height rows, pitch bytes apart, with width copies of the
// value cut to the format's unit size (1, 2, 4 or 8 bytes); other formats
// are left as they are.
void FillPixels(void* buffer, uint32_t pitch, uint32_t format, uint32_t width, uint32_t height, uint64_t value);

}  // namespace zrn
