// The format names and the size rules every image and texture operation
// shares.

#include "resources/images/texture_formats.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace texture_formats_test {
namespace {

using namespace zrn;

// Fixes the numbers that format names, surface sizes, pitches, level counts and row operations
// must give. The size functions take a format number, and DDSLevelSize also takes the bits per
// pixel, since a file may store a format more narrowly than memory does. The copy and fill checks
// use buffers with padding to show that only the bytes of each row are written.
TEST(TextureFormats, NamesComeFromTheFirstEntryOfTheNumber) {
  EXPECT_STREQ(TextureFormatName(71), "TEXFMT_DXT1 (DXGI_FORMAT_BC1_UNORM)");
  EXPECT_STREQ(TextureFormatName(77), "TEXFMT_DXT5 (DXGI_FORMAT_BC3_UNORM)");
  EXPECT_STREQ(TextureFormatName(72), "TEXFMT_BC1_SRGB (DXGI_FORMAT_BC1_UNORM_SRGB)");
  EXPECT_STREQ(TextureFormatName(87), "TEXFMT_A8R8G8B8 (DXGI_FORMAT_B8G8R8A8_UNORM)");
  EXPECT_STREQ(TextureFormatName(100), "unknown");
}

TEST(TextureFormats, SizeRules) {
  struct SurfaceCase {
    uint32_t width, height, depth, format;
    uint64_t bytes;
  };
  // Partial blocks count as whole ones: 5 x 5 in BC3 is 2 x 2 blocks of 16 bytes, 64. Even 0 x 0
  // takes one BC1 block, while format 72 has no size here.
  const SurfaceCase surfaces[] = {
      {1, 1, 1, 71, 8},        {5, 5, 1, 77, 64},   {256, 128, 1, 87, 131072},
      {16, 16, 1, 72, 0},      {0, 0, 1, 71, 8},    {4, 4, 2, 2, 512},
  };
  for (const SurfaceCase& c : surfaces) {
    EXPECT_EQ(TextureSurfaceSize(c.width, c.height, c.depth, c.format), c.bytes)
        << c.width << "x" << c.height << "x" << c.depth << " of " << c.format;
  }
  EXPECT_EQ(TextureMipCount(256, 256, 1), 9u);
  // Halves round up: 5, 3, 2, 1 makes four levels.
  EXPECT_EQ(TextureMipCount(5, 3, 1), 4u);
  EXPECT_EQ(TextureMipCount(1, 1, 1), 1u);
  // The depth of 16 is the longest side, so it sets the count.
  EXPECT_EQ(TextureMipCount(4, 4, 16), 5u);
  EXPECT_EQ(TextureRowPitch(16, 71), 32u);
  // The pitch is not rounded up to a whole block: 2 texels at 4 bytes each give 8, not 16.
  EXPECT_EQ(TextureRowPitch(2, 77), 8u);
  EXPECT_EQ(TextureRowPitch(3, 87), 12u);
  EXPECT_EQ(DDSLevelSize(87, 24, 4, 4, 1), 48u);
  EXPECT_EQ(DDSLevelSize(87, 32, 4, 4, 1), 64u);
  EXPECT_EQ(DDSLevelSize(3, 128, 4, 4, 1), 0u);
  EXPECT_EQ(DDSLevelSize(71, 16, 8, 2, 3), 2u * 1 * 3 * 8);
  bool noMips = false;
  EXPECT_EQ(DefaultTextureFormat(0x80, noMips), 87u);
  EXPECT_TRUE(noMips);
}

TEST(TextureFormats, CopyRowsAndFillStayWithinTheirRows) {
  // Two block rows of a 8x8 BC1 surface: 16 bytes a row, copied into a
  // wider pitch whose padding must stay untouched.
  std::vector<unsigned char> source(32);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i + 1);
  std::vector<unsigned char> destination(2 * 24, 0xEE);
  // The height is in texels, so 8 means two rows of blocks.
  TextureCopyRows(16, source.data(), 24, destination.data(), 8, 8, 71);
  EXPECT_EQ(std::memcmp(destination.data(), source.data(), 16), 0);
  EXPECT_EQ(std::memcmp(destination.data() + 24, source.data() + 16, 16), 0);
  EXPECT_EQ(destination[16], 0xEE);
  EXPECT_EQ(destination[47], 0xEE);

  std::vector<unsigned char> pixels(3 * 8, 0);
  FillPixels(pixels.data(), 8, 49, 3, 3, 0xABCD);
  // The value is stored low byte first, two bytes a pixel.
  EXPECT_EQ(pixels[0], 0xCD);
  EXPECT_EQ(pixels[1], 0xAB);
  EXPECT_EQ(pixels[5], 0xAB);
  EXPECT_EQ(pixels[6], 0);  // past the row's three pixels
  EXPECT_EQ(pixels[16 + 4], 0xCD);
  std::vector<unsigned char> untouched(16, 7);
  // Format 2 is not filled, and the buffer keeps its bytes.
  FillPixels(untouched.data(), 16, 2, 1, 1, ~uint64_t{0});
  EXPECT_EQ(untouched[0], 7);
}

}  // namespace
}  // namespace texture_formats_test
