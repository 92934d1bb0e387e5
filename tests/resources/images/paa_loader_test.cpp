// PAA files: tags, the first level under the maximum size, 4-4-4-4 texels,
// level headers checked at load, and the LZSS form with its checksum.

#include "resources/images/paa_loader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/zrn/input_stream.h"
#include "resources/images/image_loader.h"
#include "tools/texture_builder/texture_builder.h"

namespace paa_loader_test {
namespace {

using namespace zrn;
using texture_builder::SourceImage;

TEST(PaaLoader, AnUnknownTagIsNotAPaaFile) {
  std::vector<uint8_t> file = {0x00, 0x20, 0, 0, 4, 0, 4, 0, 0, 0, 0};
  PAALoaderHandler handler;
  CBufferInputStream stream(file.data(), file.size());
  std::unique_ptr<ImageFormatLoader> loader;
  ImageInfo info;
  EXPECT_EQ(handler.Open(stream, loader, info), kImageNotMine);
  EXPECT_EQ(stream.Tell(), 0u);
}

TEST(PaaLoader, TheFirstLevelUsedIsTheFirstWithinTheMaximumSize) {
  // Down to 4 x 4, the smallest level a DXT file may hold.
  for (const bool lzo : {false, true}) {
    for (const bool offsets : {false, true}) {
      const SourceImage source = texture_builder::MakePatternImage(77, 32, 1024, 1024, 1, 9, false, 7);
      const std::vector<uint8_t> file = texture_builder::WritePaa(source, {lzo, offsets, true});
      IImageLoader loader;
      CBufferInputStream stream(file.data(), file.size());
      MemoryImageData image;
      ImageInfo info;
      ASSERT_EQ(loader.LoadImage(stream, info, 2, 0, 0, image), kImageOk) << lzo << offsets;
      EXPECT_EQ(image.Width(), 256u);
      EXPECT_EQ(image.MipCount(), 7u);
      EXPECT_EQ(info.compressed, lzo ? 1 : 0);
      for (uint32_t mip = 0; mip < 7; ++mip) {
        ImageLock lock;
        ASSERT_TRUE(image.GetLevelData(0, mip, lock));
        EXPECT_EQ(std::memcmp(lock.data, source.faces[0][mip + 2].data(), lock.levelBytes), 0) << mip;
      }
    }
  }
}

TEST(PaaLoader, DxtLevelsBelowFourTexelsEndTheLoadAfterTheLargerOnes) {
  // Eleven levels of 1024: LZO-packed levels are not size-checked when
  // parsed, so the 2 x 2 and 1 x 1 levels are listed; the image takes nine
  // levels from level 2 and the load stops at the first level too small.
  const SourceImage source = texture_builder::MakePatternImage(77, 32, 1024, 1024, 1, 11, false, 7);
  const std::vector<uint8_t> file = texture_builder::WritePaa(source, {true, false, true});
  IImageLoader loader;
  CBufferInputStream stream(file.data(), file.size());
  MemoryImageData image;
  ImageInfo info;
  EXPECT_EQ(loader.LoadImage(stream, info, 2, 0, 0, image), kImageDamaged);
  EXPECT_EQ(image.Width(), 256u);
  EXPECT_EQ(image.MipCount(), 9u);
  ImageLock fourByFour;
  ASSERT_TRUE(image.GetLevelData(0, 6, fourByFour));
  EXPECT_EQ(std::memcmp(fourByFour.data, source.faces[0][8].data(), fourByFour.levelBytes), 0);
  // Raw levels below two texels a side make no PAA file at all.
  const std::vector<uint8_t> raw = texture_builder::WritePaa(source, {false, false, true});
  CBufferInputStream rawStream(raw.data(), raw.size());
  EXPECT_EQ(loader.GetImageInfo(rawStream, info), kImageNotMine);
}

TEST(PaaLoader, LzssTexelsReadBackInEveryForm) {
  struct Case {
    uint32_t format, bits;
  };
  const Case cases[] = {{86, 16}, {49, 16}, {87, 16}, {71, 16}, {74, 32}};
  for (const Case& c : cases) {
    const SourceImage source = texture_builder::MakePatternImage(c.format, c.bits, 64, 32, 1, 4, false, 5);
    std::string error;
    EXPECT_TRUE(texture_builder::ReadsBack(texture_builder::WritePaa(source, {}), source, error))
        << c.format << ": " << error;
  }
}

TEST(PaaLoader, FourBitTexelsWidenToEightBitsAChannel) {
  SourceImage source = texture_builder::MakePatternImage(87, 16, 2, 2, 1, 1, false, 1);
  for (auto& byte : source.faces[0][0]) byte = 0;
  source.faces[0][0][0] = 0x0F;
  source.faces[0][0][1] = 0xF8;
  const std::vector<uint8_t> file = texture_builder::WritePaa(source, {});
  IImageLoader loader;
  CBufferInputStream stream(file.data(), file.size());
  MemoryImageData image;
  ImageInfo info;
  ASSERT_EQ(loader.LoadImage(stream, info, 0, 0, 0, image), kImageOk);
  uint32_t texel = 0;
  std::memcpy(&texel, image.Data(), 4);
  EXPECT_EQ(texel, 0xFF8800FFu);
}

TEST(PaaLoader, ALevelHeaderThatDiffersAtLoadFailsIt) {
  const SourceImage source = texture_builder::MakePatternImage(71, 16, 16, 16, 1, 2, false, 3);
  std::vector<uint8_t> file = texture_builder::WritePaa(source, {false, true, true});
  // The offset table points at the second level; its header's width is
  // changed after the parse would have seen it, so only the load checks.
  uint32_t second = 0;
  const std::vector<uint8_t> tableName = {'S', 'F', 'F', 'O'};
  const auto at = std::search(file.begin(), file.end(), tableName.begin(), tableName.end());
  ASSERT_NE(at, file.end());
  std::memcpy(&second, &*(at + 8 + 4), 4);
  file[second] = 6;
  IImageLoader loader;
  CBufferInputStream stream(file.data(), file.size());
  MemoryImageData image;
  ImageInfo info;
  EXPECT_EQ(loader.LoadImage(stream, info, 0, 0, 0, image), kImageDamaged);
}

TEST(PaaLzss, TheChecksumAndTheWindowDecideTheResult) {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 13 + 0xF0);
  std::vector<uint8_t> packed = texture_builder::PackPaaLzss(data.data(), static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> out(data.size());
  CBufferInputStream stream(packed.data(), packed.size());
  ASSERT_EQ(DecodePaaLzss(stream, out.data(), 300, 30, 30), kImageOk);
  EXPECT_EQ(out, data);
  EXPECT_EQ(stream.Tell(), packed.size());

  packed[packed.size() - 4] += 1;
  CBufferInputStream offByOne(packed.data(), packed.size());
  EXPECT_EQ(DecodePaaLzss(offByOne, out.data(), 300, 30, 30), kImageDamaged);

  // A reference to window bytes not written yet reads spaces: flags 0 (a
  // reference), distance 18 back from the first write, 5 bytes.
  const uint8_t spaces[] = {0x00, 18, 0x02, 5 * ' ', 0, 0, 0};
  std::vector<uint8_t> five(5);
  CBufferInputStream spaceStream(spaces, sizeof spaces);
  ASSERT_EQ(DecodePaaLzss(spaceStream, five.data(), 5, 5, 5), kImageOk);
  EXPECT_EQ(five, std::vector<uint8_t>(5, ' '));

  // Rows are placed a pitch apart; a reference never writes past n.
  const uint8_t run[] = {0x01, 'a', 0x01, 0x0F};
  std::vector<uint8_t> rows(3 * 4, 0);
  std::vector<uint8_t> withSum(run, run + 4);
  const int32_t sum = 6 * 'a';
  for (int i = 0; i < 4; ++i) withSum.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  CBufferInputStream sumStream(withSum.data(), withSum.size());
  ASSERT_EQ(DecodePaaLzss(sumStream, rows.data(), 6, 2, 4), kImageOk);
  EXPECT_EQ(rows, (std::vector<uint8_t>{'a', 'a', 0, 0, 'a', 'a', 0, 0, 'a', 'a', 0, 0}));

  EXPECT_EQ(DecodePaaLzss(stream, out.data(), 0, 1, 1), kImageDamaged);
  EXPECT_EQ(DecodePaaLzss(stream, out.data(), 4, 4, 3), kImageDamaged);
}

}  // namespace
}  // namespace paa_loader_test
