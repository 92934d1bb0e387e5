// JPEG textures from files the test compresses itself: the levels a size
// gives, the pixels of each scale in both 16-bit formats, and the files a
// server must refuse.

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "textures/texture_source_jpeg.h"

namespace {

using vorn::test::Slot;

// Every pixel of every component set to `value`.
std::vector<uint8_t> EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                std::vector<uint8_t> pixel) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width * components));
  for (int x = 0; x < width; ++x)
    std::memcpy(row.data() + x * components, pixel.data(), static_cast<size_t>(components));
  while (info.next_scanline < info.image_height) {
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

std::vector<uint8_t> Rgb(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  return EncodeJpeg(width, height, 3, JCS_RGB, {r, g, b});
}

uint16_t PixelAt(const std::vector<uint8_t>& dst, size_t index) {
  uint16_t value = 0;
  std::memcpy(&value, dst.data() + 2 * index, 2);
  return value;
}

TEST(TextureSourceJpeg, TheSizeDecidesTheLevelsAndTheDescriptorsFilled) {
  struct Case {
    int width, height;
    int32_t mipmaps;
    int filled;  // descriptors with a size
  };
  const Case cases[] = {
      {640, 480, 1, 1}, {256, 256, 4, 7},  // 256 down to 4 by 4
      {256, 4, 4, 1},   {64, 16, 4, 3},    // 64x16, 32x8, 16x4
      {100, 64, 1, 1},
  };
  for (const Case& c : cases) {
    TextureSourceJPEG source(RString("test.jpg"));
    PacLevelMem levels[12];
    ASSERT_TRUE(source.InitFromBytes(Rgb(c.width, c.height, 10, 20, 30), levels, 12)) << c.width;
    EXPECT_EQ(source.GetMipmapCount(), c.mipmaps) << c.width << "x" << c.height;
    int filled = 0;
    while (filled < 12 && levels[filled].width != 0) ++filled;
    EXPECT_EQ(filled, c.filled) << c.width << "x" << c.height;
    EXPECT_EQ(levels[0].width, c.width);
    EXPECT_EQ(levels[0].height, c.height);
  }
}

TEST(TextureSourceJpeg, EachScaleConvertsToBothSixteenBitFormats) {
  TextureSourceJPEG source(RString("red.jpg"));
  PacLevelMem levels[4];
  ASSERT_TRUE(source.InitFromBytes(Rgb(64, 64, 255, 0, 0), levels, 4));
  EXPECT_EQ(source.GetFormat(), PacFormat::ARGB1555);
  for (int mip = 0; mip < 4; ++mip) {
    const size_t side = static_cast<size_t>(64 >> mip);
    for (const PacFormat format : {PacFormat::RGB565, PacFormat::ARGB1555}) {
      PacLevelMem level = levels[mip];
      level.dstFormat = static_cast<int8_t>(format);
      // One pixel more than the level, which must stay as it was.
      std::vector<uint8_t> dst((side * side + 1) * 2, 0xAB);
      ASSERT_TRUE(source.GetMipmapData(dst, level, mip)) << mip;
      const uint16_t red = format == PacFormat::RGB565 ? 0xF800 : 0xFC00;
      EXPECT_EQ(PixelAt(dst, 0), red) << mip;
      EXPECT_EQ(PixelAt(dst, side * side - 1), red) << mip;
      EXPECT_EQ(PixelAt(dst, side * side), 0xABAB) << mip;
    }
  }
}

TEST(TextureSourceJpeg, GreyIsReadAsRgbAndTheConversionKeepsTheTopBits) {
  TextureSourceJPEG source(RString("grey.jpg"));
  PacLevelMem levels[1];
  ASSERT_TRUE(source.InitFromBytes(EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, {128}), levels, 1));
  PacLevelMem level = levels[0];
  level.dstFormat = static_cast<int8_t>(PacFormat::RGB565);
  std::vector<uint8_t> dst(8 * 8 * 2);
  ASSERT_TRUE(source.GetMipmapData(dst, level, 0));
  EXPECT_EQ(PixelAt(dst, 0), (16 << 11) | (32 << 5) | 16);

  struct Case {
    uint8_t r, g, b;
    PacFormat format;
    uint16_t out;
  };
  const Case cases[] = {{255, 255, 255, PacFormat::RGB565, 0xFFFF},
                        {255, 255, 255, PacFormat::ARGB1555, 0xFFFF},
                        {0, 0, 0, PacFormat::ARGB1555, 0x8000},
                        {0, 252, 0, PacFormat::RGB565, 0x07E0},
                        {7, 3, 7, PacFormat::RGB565, 0x0000}};
  for (const Case& c : cases) {
    const uint8_t rgb[3] = {c.r, c.g, c.b};
    std::vector<uint8_t> out(2);
    ConvertRgbPixels(rgb, 1, c.format, out);
    EXPECT_EQ(PixelAt(out, 0), c.out) << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
  std::vector<uint8_t> untouched(2, 0x11);
  const uint8_t rgb[3] = {1, 2, 3};
  ConvertRgbPixels(rgb, 1, PacFormat::ARGB8888, untouched);
  EXPECT_EQ(PixelAt(untouched, 0), 0x1111);
}

TEST(TextureSourceJpeg, AFourChannelFileLoadsWithTheUnsupportedReport) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  TextureSourceJPEG source(RString("cmyk.jpg"));
  PacLevelMem levels[4];
  ASSERT_TRUE(source.InitFromBytes(EncodeJpeg(16, 16, 4, JCS_CMYK, {0, 255, 255, 0}), levels, 4));
  EXPECT_EQ(log.Texts(Slot::ErrF), std::vector<std::string>{"Unsupported"});
  EXPECT_EQ(source.Channels(), 4);
  PacLevelMem level = levels[0];
  level.dstFormat = static_cast<int8_t>(PacFormat::RGB565);
  std::vector<uint8_t> dst(16 * 16 * 2);
  EXPECT_TRUE(source.GetMipmapData(dst, level, 0));
}

TEST(TextureSourceJpeg, FilesAndLevelsItCannotServeFailWithTheirReports) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  PacLevelMem levels[4];

  TextureSourceJPEG twoChannels(RString("two.jpg"));
  EXPECT_FALSE(twoChannels.InitFromBytes(EncodeJpeg(8, 8, 2, JCS_UNKNOWN, {1, 2}), levels, 4));
  EXPECT_EQ(log.Texts(Slot::Warning),
            std::vector<std::string>{"Unknown JPG file format in two.jpg"});

  TextureSourceJPEG wide(RString("wide.jpg"));
  EXPECT_FALSE(wide.InitFromBytes(Rgb(TextureSourceJPEG::kMaxSide + 8, 8, 1, 2, 3), levels, 4));
  EXPECT_TRUE(log.Contains(Slot::LstF, "Texture wide.jpg: JPEG sides of 8200 x 8 are above 8192"));

  std::vector<uint8_t> bytes = Rgb(32, 32, 9, 9, 9);
  TextureSourceJPEG garbage(RString("garbage.jpg"));
  EXPECT_FALSE(
      garbage.InitFromBytes(std::vector<uint8_t>(bytes.begin() + 7, bytes.end()), levels, 4));
  EXPECT_FALSE(garbage.InitFromBytes({}, levels, 4));

  TextureSourceJPEG source(RString("fine.jpg"));
  ASSERT_TRUE(source.InitFromBytes(bytes, levels, 4));
  std::vector<uint8_t> dst(32 * 32 * 2);
  EXPECT_FALSE(source.GetMipmapData(dst, levels[0], 4));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Unsupported JPG mipmap (4) in fine.jpg"));
  // Cut after its header: the decoder fills what is missing.
  TextureSourceJPEG cut(RString("cut.jpg"));
  size_t scan = 0;
  while (scan + 1 < bytes.size() && !(bytes[scan] == 0xFF && bytes[scan + 1] == 0xDA)) ++scan;
  ASSERT_LT(scan + 20, bytes.size());
  ASSERT_TRUE(
      cut.InitFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + scan + 20), levels, 4));
  EXPECT_TRUE(cut.GetMipmapData(dst, levels[0], 0));
}

TEST(TextureSourceJpeg, AUrlIsNeverFetchedOnTheServer) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  TextureSourceJPEG source(RString("https://textures.example/a.jpg"));
  PacLevelMem levels[4];
  EXPECT_FALSE(source.Init(levels, 4));
  EXPECT_EQ(
      log.Texts(Slot::LstF),
      std::vector<std::string>{
          "Texture https://textures.example/a.jpg: URL textures are not fetched on the server"});
}

TEST(TextureSourceJpeg, TheJpegFactoryIsTheOneNamesWithItsExtensionsReach) {
  ITextureSourceFactory* const factory = GetTextureType("data\\photo.JPG");
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory, &BuiltInTextureSourceFactory(TextureSourceKind::Jpeg));
  EXPECT_NE(dynamic_cast<TextureSourceJPEGFactory*>(factory), nullptr);
  EXPECT_EQ(GetTextureType("photo.jpeg"), factory);
  PacLevelMem levels[4];
  EXPECT_EQ(factory->Create("missing\\nothing.jpg", levels, 4), nullptr);
}

}  // namespace
