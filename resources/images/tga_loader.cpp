/*
 * Recognizes TGA images from their 18-byte header and unpacks true-colour and grey pixels, plain
 * or run-length packed, into the first level of an image. Opening checks the header, fills in the
 * image description, skips to the first pixel and hands the pixel size, packing and row directions
 * to a new loader. Loading reads on from that position, so the stream must not be moved in
 * between. Files store rows and pixels in either direction, and each pixel is placed by its
 * position in the image.
 */
#include "resources/images/tga_loader.h"

#include <algorithm>
#include <cstring>

#include "core/zrn/buffered_stream_reader.h"
#include "core/zrn/input_stream.h"
#include "resources/images/image_stream.h"

namespace zrn {
namespace {

constexpr uint32_t kTgaHeaderBytes = 18;
// The low two bits give the kind and bit 3 the packing: type 10 is 2 + 8, run-length packed true
// colour.
constexpr uint8_t kTgaKindMask = 0x03;
constexpr uint8_t kTgaRunLength = 0x08;
constexpr uint8_t kTgaColourMapped = 1;
constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaGrey = 3;
constexpr uint8_t kTgaRightToLeft = 0x10;
constexpr uint8_t kTgaTopDown = 0x20;

// Each refusal goes through here, so the stream is back at its start whichever check failed.
int32_t RefuseTga(CInputStream& stream, int32_t code) {
  stream.Seek(0);
  return code;
}

// Writes one file pixel into the image's pixel slot: 24-bit pixels gain an
// alpha of 255 in a 4-byte slot.
void StorePixel(unsigned char* to, const unsigned char* pixel, uint32_t bytesPerPixel) {
  if (bytesPerPixel == 3) {
    to[0] = pixel[0];
    to[1] = pixel[1];
    to[2] = pixel[2];
    to[3] = 255;
    return;
  }
  std::memcpy(to, pixel, bytesPerPixel);
}

}  // namespace

int32_t TGALoaderHandler::Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) {
  unsigned char header[kTgaHeaderBytes];
  if (stream.Remaining() < kTgaHeaderBytes || stream.Read(header, kTgaHeaderBytes) != kTgaHeaderBytes) {
    return RefuseTga(stream, kImageNotMine);
  }
  const uint8_t idLength = header[0];
  const uint8_t colourMapType = header[1];
  const uint8_t imageType = header[2];
  // Two-byte fields are stored low byte first: 0x00, 0x02 is 512.
  const uint32_t colourMapLength = header[5] | static_cast<uint32_t>(header[6]) << 8;
  const uint8_t colourMapEntryBits = header[7];
  const uint32_t width = header[12] | static_cast<uint32_t>(header[13]) << 8;
  const uint32_t height = header[14] | static_cast<uint32_t>(header[15]) << 8;
  const uint8_t pixelDepth = header[16];
  const uint8_t descriptor = header[17];
  // TGA has no signature at its start, so implausible fields are what tells other files apart. Any
  // type bit outside the kind and packing bits refuses the file.
  if (colourMapType > 1 || (imageType & ~(kTgaKindMask | kTgaRunLength)) != 0 || width == 0 || height == 0) {
    return RefuseTga(stream, kImageNotMine);
  }
  uint32_t bits = 0;
  uint32_t format = 0;
  switch (imageType & kTgaKindMask) {
    case kTgaTrueColour:
      // A depth of 15 still takes two bytes a pixel, so it shares the 16-bit format.
      if (pixelDepth == 15 || pixelDepth == 16) {
        bits = 16, format = 86;
      } else if (pixelDepth == 24) {
        // The 24 bits describe the file; format 88 has 4-byte pixels, which is why the loader
        // widens them.
        bits = 24, format = 88;
      } else if (pixelDepth == 32) {
        bits = 32, format = 87;
      }
      break;
    case kTgaGrey:
      if (pixelDepth == 8) bits = 8, format = 61;
      break;
    case kTgaColourMapped:
    default:
      // A colour-mapped image's pixels are indices into its map, which is
      // not applied: refused rather than read as colours.
      break;
  }
  // Catches every kind and depth left unmatched above, such as 16-bit grey.
  if (format == 0) return RefuseTga(stream, kImageNotMine);
  info = ImageInfo{};
  info.width = width;
  info.height = height;
  info.depth = 1;
  info.mipCount = 1;
  info.bitsPerPixel = bits;
  info.format = format;
  // The ID field, then a colour map a true-colour file may carry, come
  // before the pixels.
  const uint64_t mapBytes = colourMapType == 1 ? uint64_t{colourMapLength} * ((colourMapEntryBits + 7u) / 8u) : 0;
  // The header has already matched by now, so a file that ends inside these fields is reported as
  // damaged, not as another type. A map of 256 entries of 24 bits skips 768 bytes. On this refusal
  // info is already filled but loader is untouched.
  if (stream.Skip(idLength) != idLength || stream.Skip(mapBytes) != mapBytes) return RefuseTga(stream, kImageDamaged);
  loader = std::make_unique<TGALoader>((pixelDepth + 7u) / 8u, (imageType & kTgaRunLength) != 0,
                                       (descriptor & kTgaTopDown) != 0, (descriptor & kTgaRightToLeft) == 0);
  return kImageOk;
}

// Fills level 0 only, whatever mips asks for. A file that ends early still returns kImageOk, with
// the rows read so far in place.
int32_t TGALoader::Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags,
                        uint32_t /*maximumSize*/, ImageData& target) {
  if (!ImageWithinLimits(info.width, info.height, 1, mips, info.format, flags)) return kImageDamaged;
  if (target.Create(info.width, info.height, 1, mips, info.format, flags, 0) != kImageOk) return kImageDamaged;
  ImageLock lock;
  if (!target.GetLevelData(0, 0, lock)) return kImageDamaged;
  const uint32_t slot = bytesPerPixel_ == 3 ? 4 : bytesPerPixel_;
  const uint64_t rowBytes = uint64_t{info.width} * slot;
  // The reader takes its limit as a signed 32-bit number, so a longer stream is capped before the
  // cast.
  const uint64_t budget = std::min<uint64_t>(stream.Remaining(), INT32_MAX);
  auto reader = std::make_unique<BufferedStreamReader>(stream, static_cast<int32_t>(budget));
  unsigned char pixel[4] = {};
  for (uint32_t fileRow = 0; fileRow < info.height; ++fileRow) {
    // Without the top-down bit the file starts with the bottom row: at a height of 4, file row 0
    // lands in image row 3.
    const uint32_t imageRow = topDown_ ? fileRow : info.height - 1 - fileRow;
    const uint64_t rowStart = uint64_t{imageRow} * lock.pitch;
    if (rowStart + rowBytes > lock.levelBytes) break;
    unsigned char* const row = lock.data + rowStart;
    // Needs n below the width, or the mirrored index wraps; the packet loops check this before
    // each call.
    auto slotOf = [&](uint32_t n) {
      const uint32_t x = leftToRight_ ? n : info.width - 1 - n;
      return row + uint64_t{x} * slot;
    };
    bool shortRead = false;
    // Here file and image pixels have the same order and size, so the whole row is read straight
    // into place.
    if (!runLength_ && leftToRight_ && bytesPerPixel_ != 3) {
      shortRead = BufferedStreamRead(*reader, row, static_cast<uint32_t>(rowBytes)) != rowBytes;
    } else if (!runLength_) {
      for (uint32_t n = 0; n < info.width && !shortRead; ++n) {
        shortRead = BufferedStreamRead(*reader, pixel, bytesPerPixel_) != bytesPerPixel_;
        if (!shortRead) StorePixel(slotOf(n), pixel, bytesPerPixel_);
      }
    } else {
      uint32_t n = 0;
      while (n < info.width && !shortRead) {
        unsigned char packet = 0;
        if (!BufferedStreamReadByte(*reader, packet)) {
          shortRead = true;
          break;
        }
        // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, and 0x03 is
        // followed by 4 separate pixels. The count is at least 1, so the loop always advances.
        const uint32_t count = (packet & 0x7Fu) + 1;
        // A packet running past the row's end is cut there; a raw packet's
        // extra pixels are still read, so the next packet starts the next row.
        if ((packet & 0x80) != 0) {
          shortRead = BufferedStreamRead(*reader, pixel, bytesPerPixel_) != bytesPerPixel_;
          for (uint32_t k = 0; k < count && !shortRead; ++k, ++n) {
            // n may run past the width: at a width of 10, a packet of 4 starting at 8 stores
            // pixels 8 and 9 and leaves n at 12, which ends the row.
            if (n < info.width) StorePixel(slotOf(n), pixel, bytesPerPixel_);
          }
        } else {
          for (uint32_t k = 0; k < count && !shortRead; ++k, ++n) {
            shortRead = BufferedStreamRead(*reader, pixel, bytesPerPixel_) != bytesPerPixel_;
            if (!shortRead && n < info.width) StorePixel(slotOf(n), pixel, bytesPerPixel_);
          }
        }
      }
    }
    if (shortRead) break;
  }
  // Every way out of the row loop is a break, so the lock taken above is released on short files
  // too.
  target.UnlockLevel(0, 0);
  return kImageOk;
}

}  // namespace zrn
