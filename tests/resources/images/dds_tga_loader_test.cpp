// Plain DDS files (levels skipped for the maximum size, 24-bit colour) and
// TGA files (refused kinds, row order, run-length packets).

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/zrn/input_stream.h"
#include "resources/images/dds_loader.h"
#include "resources/images/image_loader.h"
#include "resources/images/tga_loader.h"
#include "tools/texture_builder/texture_builder.h"

namespace dds_tga_loader_test {
namespace {

using namespace zrn;
using texture_builder::SourceImage;

// Runs DDS and TGA files, built in memory, through the image loader and compares the resulting
// bytes with their source. Load opens a fresh stream and loader for each file and passes the
// number of largest levels to skip. DDS files come from the texture builder's pattern images, so a
// decoded level can be compared with the level it was written from. TGA files come either from the
// same builder or from TgaHeader followed by hand-written pixels, where the exact packet bytes
// matter.
int32_t Load(const std::vector<uint8_t>& file, uint32_t skip, MemoryImageData& image, ImageInfo& info) {
  IImageLoader loader;
  CBufferInputStream stream(file.data(), file.size());
  return loader.LoadImage(stream, info, skip, 0, 0, image);
}

// Skipping 2 levels of a 512 image leaves 512 >> 2 = 128 as the width and 10 - 2 = 8 levels.
TEST(DdsLoader, AMaximumSizeSkipsTheLargestLevelsOfEachFace) {
  const SourceImage source = texture_builder::MakePatternImage(71, 16, 512, 512, 1, 10, false, 6);
  MemoryImageData image;
  ImageInfo info;
  ASSERT_EQ(Load(texture_builder::WriteDds(source, {}), 2, image, info), kImageOk);
  EXPECT_EQ(image.Width(), 128u);
  EXPECT_EQ(image.MipCount(), 8u);
  for (uint32_t mip = 0; mip < 8; ++mip) {
    ImageLock lock;
    ASSERT_TRUE(image.GetLevelData(0, mip, lock));
    // Level 0 of the image is level 2 of the source, so the two indices stay 2 apart through the
    // chain.
    EXPECT_EQ(std::memcmp(lock.data, source.faces[0][mip + 2].data(), lock.levelBytes), 0) << mip;
  }
  // A cube's faces are skipped and read alike.
  const SourceImage cube = texture_builder::MakePatternImage(87, 32, 64, 64, 1, 4, true, 8);
  MemoryImageData cubeImage;
  ASSERT_EQ(Load(texture_builder::WriteDds(cube, {}), 1, cubeImage, info), kImageOk);
  ASSERT_EQ(cubeImage.FaceCount(), 6u);
  ImageLock lastFace;
  ASSERT_TRUE(cubeImage.GetLevelData(5, 2, lastFace));
  // Skip 1 turns the 64-wide cube into 32, 16 and 8, so level 2 of the last face is source level
  // 3. A wrong stride between faces would show up most clearly here, after five faces have been
  // passed.
  EXPECT_EQ(std::memcmp(lastFace.data, cube.faces[5][3].data(), lastFace.levelBytes), 0);
}

TEST(DdsLoader, TwentyFourBitColourGainsAnOpaqueAlpha) {
  const SourceImage source = texture_builder::MakePatternImage(88, 24, 5, 3, 1, 3, false, 2);
  MemoryImageData image;
  ImageInfo info;
  ASSERT_EQ(Load(texture_builder::WriteDds(source, {}), 0, image, info), kImageOk);
  // The info keeps describing the file, 24 bits a pixel, although the image in memory holds four
  // bytes for each.
  EXPECT_EQ(info.format, 88u);
  EXPECT_EQ(info.bitsPerPixel, 24u);
  ImageLock lock;
  ASSERT_TRUE(image.GetLevelData(0, 0, lock));
  // The image is 5 by 3, hence 15 pixels. Source pixel n starts at byte 3n and the loaded one at
  // 4n, with the added alpha at 4n + 3. Walking them as one run also requires rows without
  // padding.
  for (uint32_t pixel = 0; pixel < 15; ++pixel) {
    EXPECT_EQ(lock.data[4 * pixel + 3], 255);
    EXPECT_EQ(std::memcmp(lock.data + 4 * pixel, source.faces[0][0].data() + 3 * pixel, 3), 0);
  }
  std::string error;
  EXPECT_TRUE(texture_builder::ReadsBack(texture_builder::WriteDds(source, {}), source, error)) << error;
}

TEST(DdsLoader, AVolumeKeepsItsSlices) {
  const SourceImage source = texture_builder::MakePatternImage(87, 32, 8, 8, 4, 2, false, 3);
  std::string error;
  EXPECT_TRUE(texture_builder::ReadsBack(texture_builder::WriteDds(source, {}), source, error)) << error;
}

TEST(DdsLoader, AHeaderClaimingBillionsOfLevelsLoadsWhatTheFileHolds) {
  const SourceImage source = texture_builder::MakePatternImage(87, 32, 8, 8, 1, 2, false, 4);
  std::vector<uint8_t> file = texture_builder::WriteDds(source, {});
  const uint32_t claimed = 0xFFFFFFFF;
  // The level count is the word at offset 24 of the DDS header, which itself follows the four
  // magic bytes.
  std::memcpy(file.data() + 4 + 24, &claimed, 4);
  IImageLoader loader;
  CBufferInputStream stream(file.data(), file.size());
  MemoryImageData image;
  ImageInfo info;
  ASSERT_EQ(loader.LoadImage(stream, info, 0, 2, 0, image), kImageOk);
  // The info reports the count as the header states it, while the load itself succeeds with the
  // two levels present.
  EXPECT_EQ(info.mipCount, claimed);
  ImageLock second;
  ASSERT_TRUE(image.GetLevelData(0, 1, second));
  EXPECT_EQ(std::memcmp(second.data, source.faces[0][1].data(), second.levelBytes), 0);

  // The same claim in a format whose levels have no size skips nothing,
  // billions of times over, unless the level count is bounded.
  const SourceImage sizeless = texture_builder::MakePatternImage(72, 0, 8, 8, 1, 1, false, 4);
  texture_builder::DdsOptions dx10;
  dx10.dx10 = true;
  std::vector<uint8_t> sizelessFile = texture_builder::WriteDds(sizeless, dx10);
  sizelessFile.resize(sizelessFile.size() + 64, 0);
  // The DX10 extension comes after the base header, so the level count stays at the same offset.
  std::memcpy(sizelessFile.data() + 4 + 24, &claimed, 4);
  CBufferInputStream sizelessStream(sizelessFile.data(), sizelessFile.size());
  MemoryImageData nothing;
  EXPECT_EQ(loader.LoadImage(sizelessStream, info, 0, 2, 0, nothing), kImageOk);
}

// Builds the 18-byte TGA header with no id field and no colour map. Width and height are stored
// low byte first, so a width of 300 becomes 0x2C, 0x01. In the descriptor, 0x20 marks the first
// stored row as the top one; 0 means bottom-up.
std::vector<uint8_t> TgaHeader(uint8_t imageType, uint8_t depth, uint8_t descriptor, uint16_t width,
                               uint16_t height) {
  return {0, 0, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), depth, descriptor};
}

TEST(TgaLoader, KindsOutsideTheTableAreRefusedAndTheStreamRewound) {
  struct Case {
    const char* what;
    uint8_t type, depth;
    int32_t code;
  };
  const Case cases[] = {
      {"type 4", 4, 32, kImageNotMine},
      {"run-length true colour of 8 bits", 10, 8, kImageNotMine},
      {"colour-mapped", 1, 8, kImageNotMine},
      {"true colour of 24 bits", 2, 24, kImageOk},
      {"run-length grey", 11, 8, kImageOk},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = TgaHeader(c.type, c.depth, 0, 2, 2);
    // Sixteen bytes cover 2 x 2 pixels at 32 bits, the deepest case, so no case is short of raw
    // pixel data.
    file.resize(file.size() + 16, 0);
    TGALoaderHandler handler;
    CBufferInputStream stream(file.data(), file.size());
    std::unique_ptr<ImageFormatLoader> loader;
    ImageInfo info;
    EXPECT_EQ(handler.Open(stream, loader, info), c.code) << c.what;
    if (c.code != kImageOk) {
      // A handler that declines has to leave the stream at its start, or the next one asked would
      // read its header from the wrong place.
      EXPECT_EQ(stream.Tell(), 0u) << c.what;
    }
  }
}

TEST(TgaLoader, RowOrderAndDirectionPutEveryPixelInItsPlace) {
  struct Case {
    uint32_t format, bits;
    bool runLength, topDown, rightToLeft;
  };
  // The cases mix packed and raw data with both row orders and both directions, over pixels of one
  // to four bytes. A pixel size or direction handled in only one of the paths would fail its own
  // case.
  const Case cases[] = {
      {87, 32, false, false, false}, {87, 32, false, true, true}, {88, 24, false, false, true},
      {88, 24, true, true, false},   {86, 16, true, false, true}, {61, 8, true, true, true},
  };
  for (const Case& c : cases) {
    // The 37 x 9 size is neither square nor a multiple of four, so swapped sides or rows padded to
    // four bytes would not match.
    const SourceImage source = texture_builder::MakePatternImage(c.format, c.bits, 37, 9, 1, 1, false, 11);
    const std::vector<uint8_t> file = texture_builder::WriteTga(source, {c.runLength, c.topDown, c.rightToLeft});
    std::string error;
    EXPECT_TRUE(texture_builder::ReadsBack(file, source, error))
        << c.format << (c.runLength ? " rle" : "") << (c.topDown ? " top-down" : "")
        << (c.rightToLeft ? " right-to-left" : "") << ": " << error;
  }
}

TEST(TgaLoader, ABottomUpFilePutsItsFirstRowLast) {
  std::vector<uint8_t> file = TgaHeader(2, 32, 0, 1, 2);
  const uint8_t first[4] = {1, 2, 3, 4};
  const uint8_t second[4] = {5, 6, 7, 8};
  file.insert(file.end(), first, first + 4);
  file.insert(file.end(), second, second + 4);
  MemoryImageData image;
  ImageInfo info;
  ASSERT_EQ(Load(file, 0, image, info), kImageOk);
  // The first stored row is the bottom one, so it lands in the second row of memory, 4 bytes in
  // for a width of one 32-bit pixel.
  EXPECT_EQ(std::memcmp(image.Data() + 4, first, 4), 0);
  EXPECT_EQ(std::memcmp(image.Data(), second, 4), 0);
}

TEST(TgaLoader, RunLengthPacketsRepeatAndStopAtTheRowsEnd) {
  // One repeat packet of four pixels fills a row of four.
  std::vector<uint8_t> file = TgaHeader(11, 8, 0x20, 4, 2);
  // The high bit marks a repeat packet and the low seven bits hold the count less one: 0x83 is 3 +
  // 1 = 4 copies of the 9.
  file.insert(file.end(), {0x83, 9});
  // The second row: a raw packet of six pixels in a row of four. The two
  // extra pixels are cut off and nothing spills out of the image.
  file.insert(file.end(), {0x05, 1, 2, 3, 4, 5, 6});
  MemoryImageData image;
  ImageInfo info;
  ASSERT_EQ(Load(file, 0, image, info), kImageOk);
  const uint8_t expected[8] = {9, 9, 9, 9, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(image.Data(), expected, 8), 0);
  EXPECT_EQ(image.GetMemorySize(), 8u);

  // A repeat packet past the end of the first row does not run into the
  // second; the next packet starts the second row.
  std::vector<uint8_t> spill = TgaHeader(11, 8, 0x20, 2, 2);
  // 0x84 repeats the 7 five times in a row of two, so three copies are dropped; 0x81 then gives
  // two 3s for the second row.
  spill.insert(spill.end(), {0x84, 7, 0x81, 3});
  MemoryImageData spilled;
  ASSERT_EQ(Load(spill, 0, spilled, info), kImageOk);
  const uint8_t rows[4] = {7, 7, 3, 3};
  EXPECT_EQ(std::memcmp(spilled.Data(), rows, 4), 0);

  // Truncated pixels leave the rest as allocated and still load.
  std::vector<uint8_t> cut = TgaHeader(3, 8, 0x20, 4, 4);
  // Only 3 of the 16 grey pixels are present. The file is top-down, so they land at the start of
  // the image.
  cut.insert(cut.end(), {1, 2, 3});
  MemoryImageData partial;
  EXPECT_EQ(Load(cut, 0, partial, info), kImageOk);
  EXPECT_EQ(partial.Data()[2], 3);
}

}  // namespace
}  // namespace dds_tga_loader_test
