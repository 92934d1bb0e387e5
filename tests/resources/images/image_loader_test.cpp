// The image loader's registry, the maximum-size rule, and the image in
// memory with its layout and limits.

#include "resources/images/image_loader.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/zrn/input_stream.h"
#include "resources/images/image_data.h"

namespace image_loader_test {
namespace {

using namespace zrn;

// Checks how the image loader picks a handler, how it derives the maximum size, and how an image
// lays out its levels in memory. RefusingHandler stands in as an added handler: it counts the
// calls to Open and answers with a code the built-in handlers do not give for the same junk bytes,
// which shows whether it was asked and whether its answer won.
class RefusingHandler final : public ImageLoaderHandler {
 public:
  explicit RefusingHandler(const char* extension) : extension_(extension) {}
  int32_t Open(CInputStream&, std::unique_ptr<ImageFormatLoader>&, ImageInfo&) override {
    ++opened;
    return kImageDamaged;
  }
  const char* GetExtension() const override { return extension_; }
  int opened = 0;

 private:
  const char* extension_;
};

// The loader's list ends with a null pointer, not a count.
std::vector<std::string> Extensions(ImageLoader& loader) {
  std::vector<std::string> names;
  for (const char* const* at = loader.GetExtensions(); *at != nullptr; ++at) names.emplace_back(*at);
  return names;
}

TEST(ImageLoaderRegistry, HandlersInOrderWithoutRepeats) {
  IImageLoader loader;
  EXPECT_EQ(Extensions(loader), (std::vector<std::string>{".edds", ".dds", ".tga", ".paa"}));
  RefusingHandler extra(".dds");
  loader.AddHandler(extra);
  // Adding the same handler again does not register it twice; the single call counted below
  // depends on that.
  loader.AddHandler(extra);
  // The same extension twice is listed once.
  EXPECT_EQ(Extensions(loader), (std::vector<std::string>{".edds", ".dds", ".tga", ".paa"}));
  // Nothing recognises these bytes: every handler is asked once, the added
  // one last, and its code is the answer.
  const std::vector<uint8_t> junk(200, 0x55);
  CBufferInputStream stream(junk.data(), junk.size());
  ImageInfo info;
  EXPECT_EQ(loader.GetImageInfo(stream, info), kImageDamaged);
  EXPECT_EQ(extra.opened, 1);
  EXPECT_TRUE(loader.RemoveHandler(extra));
  EXPECT_FALSE(loader.RemoveHandler(extra));
  CBufferInputStream again(junk.data(), junk.size());
  // With the extra handler gone, the answer falls back to the built-in handlers' code and the
  // count stays at 1.
  EXPECT_EQ(loader.GetImageInfo(again, info), kImageNotMine);
  EXPECT_EQ(extra.opened, 1);
}

TEST(ImageLoaderRegistry, TheMaximumSizeFollowsTheSkipWithinItsBounds) {
  ImageInfo info;
  info.width = 4096;
  info.height = 1024;
  struct Case {
    uint32_t skip, flags, maximum;
  };
  // The larger side is shifted by the skip: 4096 >> 2 = 1024. 4096 >> 9 = 8 is raised to the floor
  // of 16. A skip of 40 exceeds the width of a 32-bit value, where a plain shift is undefined, and
  // still has to give 16. Full size ignores the skip and gives the ceiling.
  const Case cases[] = {{2, 0, 1024}, {9, 0, 16}, {0, 0, 4096}, {40, 0, 16}, {2, kImageFullSize, 8192}};
  for (const Case& c : cases) {
    EXPECT_EQ(IImageLoader::MaximumSize(info, c.skip, c.flags), c.maximum) << "skip " << c.skip;
  }
  info.width = 16384;
  EXPECT_EQ(IImageLoader::MaximumSize(info, 0, 0), 8192u);
}

TEST(MemoryImage, ACubeHoldsSixFacesOfItsLevelsOneAfterTheOther) {
  MemoryImageData image;
  ASSERT_EQ(image.Create(256, 256, 1, 9, 87, kImageCube, 0), kImageOk);
  EXPECT_EQ(image.FaceCount(), 6u);
  // Nine levels from 256 x 256 down to 1 x 1 hold 87381 texels, at 4 bytes each 349524.
  EXPECT_EQ(image.BytesPerFace(), 349524u);
  EXPECT_EQ(image.GetMemorySize(), 6u * 349524u);
  ImageLock last;
  ASSERT_TRUE(image.LockLevel(5, 8, last));
  EXPECT_EQ(last.pitch, 4u);
  EXPECT_EQ(last.levelBytes, 4u);
  EXPECT_EQ(last.sliceSize, 4u);
  // The last level of the last face ends exactly where the image does, so nothing pads the levels
  // or faces.
  EXPECT_EQ(last.data + last.levelBytes, image.Data() + image.GetMemorySize());
  // Locked levels are a bit mask for each face, with bit 8 for level 8.
  EXPECT_EQ(image.LockedLevels(5), 1u << 8);
  ImageLock outside;
  EXPECT_FALSE(image.LockLevel(6, 0, outside));
  EXPECT_FALSE(image.GetLevelData(0, 9, outside));
  // A block format's pitch is one row of blocks.
  ASSERT_EQ(image.Create(10, 8, 1, 1, 71, 0, 0), kImageOk);
  ImageLock blocks;
  ASSERT_TRUE(image.GetLevelData(0, 0, blocks));
  // A width of 10 rounds up to 3 blocks of 8 bytes, 24 a row; a height of 8 makes two such rows,
  // 48 bytes.
  EXPECT_EQ(blocks.pitch, 24u);
  EXPECT_EQ(blocks.levelBytes, 48u);
}

TEST(MemoryImage, SizesPastTheLimitsAreRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    uint32_t width, height, depth, mips, format, flags;
  };
  // Each row breaks one limit. Format 2 takes 16 bytes a texel, so 16384 x 16384 comes to 2^32
  // bytes, which would wrap to 0 in 32-bit arithmetic.
  const Case refused[] = {
      {"zero width", 0, 4, 1, 1, 87, 0},
      {"too wide", 16385, 4, 1, 1, 87, 0},
      {"too high", 4, 16385, 1, 1, 87, 0},
      {"too deep", 4, 4, 2049, 1, 87, 0},
      {"too many levels", 16384, 16, 1, 15, 71, 0},
      {"over a gibibyte", 16384, 16384, 1, 1, 2, 0},
      {"no levels", 4, 4, 1, 0, 87, 0},
  };
  for (const Case& c : refused) {
    MemoryImageData image;
    EXPECT_EQ(image.Create(c.width, c.height, c.depth, c.mips, c.format, c.flags, 0), kImageDamaged) << c.what;
    EXPECT_EQ(image.Data(), nullptr) << c.what;
  }
  MemoryImageData largest;
  // The widest side and 14 levels are both still accepted.
  EXPECT_EQ(largest.Create(16384, 64, 1, 14, 71, 0, 0), kImageOk);
}

}  // namespace
}  // namespace image_loader_test
