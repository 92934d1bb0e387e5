#pragma once
// The DDS header rules the DDS and EDDS handlers share: reading the
// 124-byte header (and the 20-byte DX10 header after a "DX10" code) and
// turning it into an image description.

#include <cstdint>

#include "resources/images/image_data.h"

namespace zrn {

class CInputStream;

struct DDSPixelFormat {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t fourCC = 0;
  uint32_t bitCount = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t alphaMask = 0;
};

struct DDSHeader {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint32_t pitchOrLinearSize = 0;
  uint32_t depth = 0;
  uint32_t mipMapCount = 0;
  // The second of the eleven reserved words: "ZRN1" marks an EDDS file.
  uint32_t reserved2 = 0;
  DDSPixelFormat pixelFormat;
  uint32_t caps = 0;
  uint32_t caps2 = 0;
};

struct DX10Header {
  uint32_t format = 0;
  uint32_t resourceDimension = 0;
  uint32_t miscFlag = 0;
  uint32_t arraySize = 0;
};

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

inline constexpr uint32_t kDX10Code = FourCC('D', 'X', '1', '0');
inline constexpr uint32_t kEddsMarker = FourCC('Z', 'R', 'N', '1');
inline constexpr uint32_t kDDSPixelFourCC = 0x4;

// 4, with the stream back at 0, for a stream shorter than 128 bytes, a
// signature other than "DDS ", a header cut short or one whose size is
// neither 124 nor 144.
int32_t ReadDDSHeader(CInputStream& stream, DDSHeader& header);
// 4 for a stream shorter than 148 bytes or fewer than 20 bytes left.
int32_t ReadDX10Header(CInputStream& stream, DX10Header& header);
bool HasDX10Header(const DDSHeader& header);
// Both headers as a file holds them: the DX10 one only where the first
// names it; on failure the code above, with the stream back at 0.
int32_t ReadDDSHeaders(CInputStream& stream, DDSHeader& header, DX10Header& dx10);
// 0 or 3; the info is filled from the header's sizes, kind and format.
int32_t ParseDDSHeader(const DDSHeader& header, const DX10Header& dx10, ImageInfo& info);
// Whether the format is stored in 4x4 blocks as the DDS loaders count
// them (70 to 84 and 94 to 99).
bool IsDDSBlockFormat(uint32_t format);

}  // namespace zrn
