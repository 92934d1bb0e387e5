/*
 * Loads plain DDS files by walking the stream once, face after face and level after level. Open
 * reads the headers and hands back a loader; Load then expects the stream where Open left it, just
 * past them. Levels above the size limit are skipped, the image is created at the size that
 * remains, and CopySurface moves each kept level into its lock. The position in the stream is the
 * only link between levels, so each one must be either read or skipped by its exact file size.
 */
#include "resources/images/dds_loader.h"

#include <algorithm>

#include "core/zrn/input_stream.h"
#include "resources/images/dds_header.h"
#include "resources/images/image_stream.h"
#include "resources/images/texture_formats.h"

namespace zrn {
namespace {

// Gives the same side as halving step by step, and a side does not go below 1: 5 gives 5, 2, 1, 1.
// The test is needed because shifting a 32-bit value by 32 or more is undefined.
uint32_t HalvedSide(uint32_t size, uint32_t times) {
  const uint32_t halved = times >= 32 ? 0 : size >> times;
  return halved == 0 ? 1 : halved;
}

struct SurfaceLayout {
  uint64_t rowBytes = 0;   // file bytes of one row (block row)
  uint64_t rows = 0;       // rows (block rows) of one slice
  uint32_t filePixel = 0;  // 3 for 24-bit colour expanded to 4 bytes, else 0
};

// Describes how the file packs one slice. Block formats store 4x4 pixels together, so a width of
// 10 needs 3 blocks, or 24 bytes a row at 8 bytes a block. The sums are done in 64 bits because
// the sides come straight from the file.
bool LayoutOf(const ImageInfo& info, uint32_t width, uint32_t height, SurfaceLayout& layout) {
  const uint64_t bx = std::max<uint64_t>(1, (uint64_t{width} + 3) / 4);
  const uint64_t by = std::max<uint64_t>(1, (uint64_t{height} + 3) / 4);
  switch (info.format) {
    case 71: case 80: case 81:
      layout = {bx * 8, by, 0};
      return true;
    case 74: case 77: case 83: case 84: case 95: case 96: case 98: case 99:
      layout = {bx * 16, by, 0};
      return true;
    case 2:
      layout = {uint64_t{width} * 16, height, 0};
      return true;
    case 49:
      layout = {uint64_t{width} * 2, height, 0};
      return true;
    case 61: case 65:
      layout = {width, height, 0};
      return true;
    case 87: case 88:
      if (info.bitsPerPixel == 24) {
        layout = {uint64_t{width} * 3, height, 3};
      } else {
        layout = {uint64_t{width} * (info.bitsPerPixel / 8), height, 0};
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CopySurface(const ImageLock& lock, const ImageInfo& info, uint32_t width, uint32_t height, uint32_t depth,
                 CInputStream& stream) {
  SurfaceLayout layout;
  // A format without a layout copies nothing, reads nothing and still counts as success.
  if (!LayoutOf(info, width, height, layout) || lock.data == nullptr) return true;
  const uint64_t total = layout.rowBytes * layout.rows * depth;
  // Slices lie one slice of rows apart; the lock's slice size counts pixel
  // rows, which for block formats would step past the level.
  const uint64_t sliceStride = layout.rows * lock.pitch;
  // When file rows are as long as the lock's pitch, the level is one run and one read is enough. A
  // 64x64 level of 8-byte blocks has 16 rows of 128 bytes, so with a pitch of 128 both sides come
  // to 2048. Expanded 24-bit pixels cannot take this path.
  const bool wholeLevel = layout.filePixel == 0 && (total == layout.rows * lock.pitch || total == depth * sliceStride);
  if (wholeLevel) {
    if (total > lock.levelBytes) return false;
    return stream.Read(lock.data, total) == total;
  }
  // The bound must use the bytes written, not those read: a 24-bit row of 10 pixels takes 30 from
  // the file but fills 40.
  const uint64_t writtenRow = layout.filePixel != 0 ? uint64_t{width} * 4 : layout.rowBytes;
  for (uint32_t slice = 0; slice < depth; ++slice) {
    for (uint64_t row = 0; row < layout.rows; ++row) {
      const uint64_t offset = slice * sliceStride + row * lock.pitch;
      if (offset + writtenRow > lock.levelBytes) return false;
      unsigned char* const to = lock.data + offset;
      if (layout.filePixel == 0) {
        if (stream.Read(to, layout.rowBytes) != layout.rowBytes) return false;
        continue;
      }
      for (uint32_t x = 0; x < width; ++x) {
        if (stream.Read(to + 4 * uint64_t{x}, 3) != 3) return false;
        to[4 * uint64_t{x} + 3] = 255;
      }
    }
  }
  return true;
}

int32_t DDSLoaderHandler::Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) {
  DDSHeader header;
  DX10Header dx10;
  if (const int32_t code = ReadDDSHeaders(stream, header, dx10); code != kImageOk) return code;
  if (const int32_t code = ParseDDSHeader(header, dx10, info); code != kImageOk) return code;
  // The loader is set only once both headers have been accepted.
  loader = std::make_unique<DDSLoader>();
  return kImageOk;
}

int32_t DDSLoader::Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags,
                        uint32_t maximumSize, ImageData& target) {
  const uint32_t edge = IsDDSBlockFormat(info.format) ? 4 : 0;
  uint32_t width = info.width;
  uint32_t height = info.height;
  uint32_t depth = std::max<uint32_t>(info.depth, 1);
  uint32_t skipped = 0;
  // Each skipped level uses up one of the levels asked for, and at least one is kept. A 4096x4096
  // image with a limit of 1024 skips 2, so 13 levels asked for become 11.
  while (mips > 0 && skipped < mips - 1) {
    const bool fits = height <= maximumSize && depth <= maximumSize &&
                      (width <= maximumSize || width <= edge || height <= edge);
    if (fits) break;
    width = std::max<uint32_t>(width / 2, 1);
    height = std::max<uint32_t>(height / 2, 1);
    depth = std::max<uint32_t>(depth / 2, 1);
    ++skipped;
  }
  const uint32_t imageLevels = mips - skipped;
  const bool cube = info.cube != 0;
  if (!ImageWithinLimits(width, height, depth, imageLevels, info.format, flags | (cube ? kImageCube : 0))) {
    return kImageDamaged;
  }
  if (const int32_t code = target.Create(width, height, depth, imageLevels, info.format,
                                         flags | (cube ? kImageCube : 0), 0);
      code != kImageOk) {
    return code;
  }
  const uint64_t streamSize = ImageStreamSize(stream);
  // A header may claim billions of levels; a chain of the largest side
  // the header can state has 33, and nothing lies past the stream's end.
  const uint32_t fileLevels = std::min<uint32_t>(info.mipCount, 33);
  const uint32_t faces = cube ? 6 : 1;
  const uint32_t fileDepth = std::max<uint32_t>(info.depth, 1);
  auto fileLevelSize = [&](uint32_t level) {
    return DDSLevelSize(info.format, info.bitsPerPixel, HalvedSide(info.width, level), HalvedSide(info.height, level),
                        HalvedSide(fileDepth, level));
  };
  for (uint32_t face = 0; face < faces; ++face) {
    uint32_t level = 0;
    // Each face has its own full chain of levels in the file, so the oversized ones are passed
    // over again for each face.
    for (; level < skipped && level < fileLevels && stream.Remaining() > 0; ++level) {
      stream.Skip(fileLevelSize(level));
    }
    // Neither the image nor the file may run out: with 3 file levels, 1 skipped and 5 in the
    // image, only 2 are read.
    const uint32_t readable = std::min(target.MipCount(), fileLevels > skipped ? fileLevels - skipped : 0);
    for (uint32_t mip = 0; mip < readable; ++mip, ++level) {
      const uint64_t size = fileLevelSize(level);
      if (size == 0 || size > streamSize) break;
      ImageLock lock;
      if (!target.LockLevel(face, mip, lock)) {
        // Keep the stream on the next level's bytes.
        stream.Skip(size);
        continue;
      }
      // The sides come from the file's own size and level number, so they match the size used for
      // skipping.
      CopySurface(lock, info, HalvedSide(info.width, level), HalvedSide(info.height, level),
                  HalvedSide(fileDepth, level), stream);
      target.UnlockLevel(face, mip);
    }
    // Passes the levels too small for the image, so that the next face starts at its largest
    // level.
    for (; level < fileLevels && stream.Remaining() > 0; ++level) stream.Skip(fileLevelSize(level));
  }
  return kImageOk;
}

}  // namespace zrn
