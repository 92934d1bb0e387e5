/*
 * Reads the fixed-size DDS headers from a stream and turns them into an image description. Reading
 * and interpreting are separate steps: the read functions only check signature, sizes and stream
 * length, and ParseDDSHeader judges whether the fields make sense together. The first kind of
 * failure means the stream is some other kind of file, the second that it is a damaged DDS. The
 * DX10 header is read only when the pixel format names it, and it then takes part in the cube,
 * depth and format decisions.
 */
#include "resources/images/dds_header.h"

#include <cstring>

#include "core/zrn/input_stream.h"
#include "resources/images/image_stream.h"

namespace zrn {
namespace {

constexpr uint32_t kDDSHeaderFlagCaps = 0x1;
constexpr uint32_t kDDSHeaderFlagHeight = 0x2;
constexpr uint32_t kDDSHeaderFlagWidth = 0x4;
constexpr uint32_t kDDSHeaderFlagMipCount = 0x20000;
constexpr uint32_t kDDSCapsComplex = 0x8;
constexpr uint32_t kDDSCaps2Cube = 0x200;
constexpr uint32_t kDDSCaps2Volume = 0x200000;
constexpr uint32_t kDX10MiscCube = 4;
constexpr uint32_t kDX10Dimension3D = 4;
constexpr uint32_t kPixelAlphaPixels = 0x1;
constexpr uint32_t kPixelAlpha = 0x2;
constexpr uint32_t kPixelRGB = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;

// Builds the word byte by byte, lowest first, so the result depends neither on the host's byte
// order nor on alignment: 7C 00 00 00 gives 124.
uint32_t WordAt(const unsigned char* bytes, uint32_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

int32_t RefuseAndRewind(CInputStream& stream) {
  stream.Seek(0);
  return kImageNotMine;
}

struct PixelFormatRow {
  uint32_t format;
  uint32_t bits;
  bool compressed;
};

// Maps the file's pixel description to a format number, its bit count and the compressed mark. The
// four-character code is judged first, then colour or alpha-only masks, then luminance. A
// description that matches no row exactly is refused and not approximated.
bool FormatFromPixelFormat(const DDSPixelFormat& pixel, const DX10Header& dx10, PixelFormatRow& row) {
  if ((pixel.flags & kDDSPixelFourCC) != 0) {
    switch (pixel.fourCC) {
      case 116: row = {2, 128, false}; return true;
      // The DX10 header states the format number itself, so it is passed through; the bit count
      // stays 0.
      case kDX10Code: row = {dx10.format, 0, true}; return true;
      case FourCC('D', 'X', 'T', '1'): row = {71, 16, true}; return true;
      case FourCC('D', 'X', 'T', '3'): row = {74, 32, true}; return true;
      case FourCC('D', 'X', 'T', '5'): row = {77, 32, true}; return true;
      default: return false;
    }
  }
  if ((pixel.flags & (kPixelRGB | kPixelAlpha)) != 0) {
    // The masks apply to a little-endian word, so red at 0xFF0000 means the bytes lie blue, green,
    // red in the file.
    const bool bgr = pixel.redMask == 0xFF0000 && pixel.greenMask == 0xFF00 && pixel.blueMask == 0xFF;
    const bool rgb = pixel.redMask == 0xFF && pixel.greenMask == 0xFF00 && pixel.blueMask == 0xFF0000;
    // Shares format 88 with the 32-bit case below; the bit count of 24 is what later tells a
    // loader that file pixels are 3 bytes.
    if (pixel.bitCount == 24 && bgr) { row = {88, 24, false}; return true; }
    if (pixel.bitCount == 32 && pixel.alphaMask == 0 && bgr) { row = {88, 32, false}; return true; }
    if (pixel.bitCount == 32 && pixel.alphaMask == 0xFF000000 && (bgr || rgb)) { row = {87, 32, false}; return true; }
    if (pixel.bitCount == 8 && pixel.alphaMask == 0 && pixel.redMask == 0xFF && pixel.greenMask == 0 &&
        pixel.blueMask == 0) {
      row = {61, 8, false};
      return true;
    }
    if (pixel.bitCount == 8 && pixel.alphaMask == 0xFF && pixel.redMask == 0 && pixel.greenMask == 0 &&
        pixel.blueMask == 0) {
      row = {65, 8, false};
      return true;
    }
    return false;
  }
  if ((pixel.flags & kPixelLuminance) != 0) {
    const bool redOnly = pixel.redMask == 0xFF && pixel.greenMask == 0 && pixel.blueMask == 0;
    if ((pixel.flags & kPixelAlphaPixels) != 0) {
      if (pixel.bitCount == 16 && pixel.alphaMask == 0xFF00 && redOnly) { row = {49, 16, false}; return true; }
      return false;
    }
    if (pixel.bitCount == 8 && pixel.alphaMask == 0 && redOnly) { row = {61, 8, false}; return true; }
  }
  return false;
}

}  // namespace

int32_t ReadDDSHeader(CInputStream& stream, DDSHeader& header) {
  // The 4 signature bytes and the 124 header bytes make 128.
  if (ImageStreamSize(stream) < 128) return RefuseAndRewind(stream);
  unsigned char signature[4];
  if (stream.Read(signature, 4) != 4 || std::memcmp(signature, "DDS ", 4) != 0) return RefuseAndRewind(stream);
  unsigned char bytes[124];
  if (stream.Remaining() < sizeof bytes || stream.Read(bytes, sizeof bytes) != sizeof bytes) {
    return RefuseAndRewind(stream);
  }
  // The caller's header stays untouched until both reads have succeeded; from here on a refusal
  // leaves it changed.
  header = DDSHeader{};
  header.size = WordAt(bytes, 0);
  // A stated size of 144 is accepted too, but 124 bytes are read either way.
  if (header.size != 124 && header.size != 144) return RefuseAndRewind(stream);
  header.flags = WordAt(bytes, 4);
  header.height = WordAt(bytes, 8);
  header.width = WordAt(bytes, 12);
  header.pitchOrLinearSize = WordAt(bytes, 16);
  header.depth = WordAt(bytes, 20);
  header.mipMapCount = WordAt(bytes, 24);
  // Seven words end at byte 28, where the eleven reserved words start, so the second of them lies
  // at 32 and the pixel format follows at 72.
  header.reserved2 = WordAt(bytes, 32);
  header.pixelFormat.size = WordAt(bytes, 72);
  header.pixelFormat.flags = WordAt(bytes, 76);
  header.pixelFormat.fourCC = WordAt(bytes, 80);
  header.pixelFormat.bitCount = WordAt(bytes, 84);
  header.pixelFormat.redMask = WordAt(bytes, 88);
  header.pixelFormat.greenMask = WordAt(bytes, 92);
  header.pixelFormat.blueMask = WordAt(bytes, 96);
  header.pixelFormat.alphaMask = WordAt(bytes, 100);
  header.caps = WordAt(bytes, 104);
  header.caps2 = WordAt(bytes, 108);
  return kImageOk;
}

// Does not rewind on failure; ReadDDSHeaders does that for it. The fifth word is read, to move the
// stream past it, but not kept.
int32_t ReadDX10Header(CInputStream& stream, DX10Header& header) {
  unsigned char bytes[20];
  if (ImageStreamSize(stream) < 148 || stream.Remaining() < sizeof bytes) return kImageNotMine;
  if (stream.Read(bytes, sizeof bytes) != sizeof bytes) return kImageNotMine;
  header.format = WordAt(bytes, 0);
  header.resourceDimension = WordAt(bytes, 4);
  header.miscFlag = WordAt(bytes, 8);
  header.arraySize = WordAt(bytes, 12);
  return kImageOk;
}

bool HasDX10Header(const DDSHeader& header) {
  return (header.pixelFormat.flags & kDDSPixelFourCC) != 0 && header.pixelFormat.fourCC == kDX10Code;
}

int32_t ReadDDSHeaders(CInputStream& stream, DDSHeader& header, DX10Header& dx10) {
  if (const int32_t code = ReadDDSHeader(stream, header); code != kImageOk) return code;
  // Without a DX10 header the caller's dx10 is left as it was, so it should come in freshly
  // initialised.
  if (!HasDX10Header(header)) return kImageOk;
  if (const int32_t code = ReadDX10Header(stream, dx10); code != kImageOk) {
    stream.Seek(0);
    return code;
  }
  return kImageOk;
}

// Fills the info as it goes, so after a failure it may be half written and must not be used.
int32_t ParseDDSHeader(const DDSHeader& header, const DX10Header& dx10, ImageInfo& info) {
  info.mipCount = (header.flags & kDDSHeaderFlagMipCount) != 0 ? header.mipMapCount : 1;
  // A file may set the flag and still state zero levels; it holds at least the largest one.
  if (info.mipCount == 0) info.mipCount = 1;
  if ((header.flags & kDDSHeaderFlagWidth) == 0 || (header.flags & kDDSHeaderFlagHeight) == 0) return kImageDamaged;
  info.width = header.width;
  info.height = header.height;
  info.depth = 1;
  info.cube = info.volume = info.dx10 = 0;
  if ((header.flags & kDDSHeaderFlagCaps) != 0) {
    // The cube bit counts only together with the complex bit, and neither is looked at unless the
    // flags declare the caps valid.
    if ((header.caps & kDDSCapsComplex) != 0) info.cube = (header.caps2 & kDDSCaps2Cube) != 0 ? 1 : 0;
    if ((header.caps2 & kDDSCaps2Volume) != 0) {
      info.volume = 1;
      info.depth = header.depth;
    }
  }
  // A cube has faces, a volume slices: a header claiming both would have
  // its levels sized by a depth the cube's image does not hold.
  if (info.cube != 0 && info.volume != 0) return kImageDamaged;
  if (HasDX10Header(header)) {
    info.dx10 = 1;
    if (info.volume != 0 && dx10.arraySize > 1) return kImageDamaged;
    if (dx10.miscFlag == kDX10MiscCube || info.cube != 0) {
      info.cube = 1;
      // The array size may count cubes or faces: 1 and 6 both mean a single cube with depth 1, 12
      // is kept as depth 12, and 0 or 7 is damage.
      const uint32_t arraySize = dx10.arraySize;
      if (arraySize == 6 || arraySize == 1) {
        info.depth = 1;
      } else if (arraySize != 0 && arraySize % 6 == 0) {
        info.depth = arraySize;
      } else {
        return kImageDamaged;
      }
    }
    if (dx10.resourceDimension == kDX10Dimension3D || info.volume != 0) {
      // The DX10 flag may have set cube after the earlier cube and volume test, so the clash is
      // tested again here.
      if (info.cube != 0 || dx10.arraySize != 1) return kImageDamaged;
      info.depth = header.depth;
    }
  }
  PixelFormatRow row{};
  if (!FormatFromPixelFormat(header.pixelFormat, dx10, row)) return kImageDamaged;
  info.format = row.format;
  info.bitsPerPixel = row.bits;
  info.compressed = row.compressed ? 1 : 0;
  return kImageOk;
}

bool IsDDSBlockFormat(uint32_t format) { return (format >= 70 && format <= 84) || (format >= 94 && format <= 99); }

}  // namespace zrn
