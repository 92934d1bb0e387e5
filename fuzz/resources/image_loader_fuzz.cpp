// Loads arbitrary bytes as an image file through the image loader into an
// image in memory. The first four bytes choose the skip, the mips asked
// for and the load flags; the rest is the file. Every handler sees the
// bytes in turn, so headers of every format are reached.

#include <cstddef>
#include <cstdint>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "resources/images/image_data.h"
#include "resources/images/image_loader.h"

namespace image_loader_fuzz {

namespace {

constexpr uint32_t kFlagChoices[] = {0, zrn::kImageLargestLevelOnly, zrn::kImageFullSize, zrn::kImageArray,
                                     zrn::kImageCube};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(image_loader_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t skip = data[0] % 12;
  const uint32_t mips = data[1] % 16;
  const uint32_t flags = kFlagChoices[data[2] % (sizeof kFlagChoices / sizeof kFlagChoices[0])];
  static zrn::IImageLoader loader;
  zrn::CBufferInputStream stream(data + 4, size - 4);
  zrn::MemoryImageData image;
  zrn::ImageInfo info;
  if ((data[3] & 1) != 0) {
    loader.GetImageInfo(stream, info);
    return 0;
  }
  if (loader.LoadImage(stream, info, skip, mips, flags, image) == zrn::kImageOk) {
    // A loaded image's levels lie within what it holds.
    for (uint32_t face = 0; face < image.FaceCount(); ++face) {
      for (uint32_t mip = 0; mip < image.MipCount(); ++mip) {
        zrn::ImageLock lock;
        if (image.GetLevelData(face, mip, lock) &&
            lock.data + lock.levelBytes > image.Data() + image.GetMemorySize()) {
          __builtin_trap();
        }
      }
    }
  }
  return 0;
}

}  // namespace image_loader_fuzz
