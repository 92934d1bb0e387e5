#include "textures/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(PixelFormatTest, TexelsReadAsArgbByFormat) {
  struct Case {
    PacFormat format;
    std::vector<uint8_t> bytes;  // one texel, low byte first
    uint32_t argb;
  };
  const Case cases[] = {
      {PacFormat::AI88, {0x40, 0xC0}, 0xC0404040u},
      {PacFormat::RGB565, {0x1F, 0xF8}, 0xFFF800F8u},  // red and blue full: no bit replication
      {PacFormat::RGB565, {0xE0, 0x07}, 0xFF00FC00u},
      {PacFormat::ARGB1555, {0x1F, 0x80}, 0xFF0000F8u},
      {PacFormat::ARGB1555, {0x00, 0x7C}, 0x00F80000u},
      {PacFormat::ARGB4444, {0x21, 0xF3}, 0xFF332211u},
      {PacFormat::ARGB8888, {0x44, 0x33, 0x22, 0x11}, 0x11223344u},
      // A palette level holds indices without their palette.
      {PacFormat::P8, {0x05, 0x00}, 0u},
  };
  for (const Case& c : cases) {
    // The texel is the second of the second row of a level 2 wide, so the
    // width and the texel size both count.
    const size_t size = c.bytes.size();
    std::vector<uint8_t> level(4 * size, 0);
    std::copy(c.bytes.begin(), c.bytes.end(), level.begin() + 3 * static_cast<long>(size));
    EXPECT_EQ(PacPixelArgb(static_cast<int32_t>(c.format), level, 2, 1, 1), c.argb)
        << static_cast<int>(c.format);
    // Past the data reads transparent black instead of beyond the buffer.
    EXPECT_EQ(PacPixelArgb(static_cast<int32_t>(c.format), level, 2, 1, 2), 0u);
  }
}

TEST(PixelFormatTest, NamesAndShortNames) {
  EXPECT_STREQ(PacFormatName(static_cast<int32_t>(PacFormat::ARGB1555)), "ARGB1555");
  EXPECT_STREQ(PacFormatName(static_cast<int32_t>(PacFormat::Unknown)), "Unknown");
  EXPECT_EQ(PacFormatName(12), nullptr);
  EXPECT_STREQ(PacFormatShortName(static_cast<int32_t>(PacFormat::RGB565)), "o565");
  EXPECT_STREQ(PacFormatShortName(static_cast<int32_t>(PacFormat::AI88)), "88");
  EXPECT_STREQ(PacFormatShortName(static_cast<int32_t>(PacFormat::DXT3)), "DXT3");
  EXPECT_STREQ(PacFormatShortName(11), "xxxx");
  EXPECT_STREQ(PacFormatShortName(-1), "xxxx");
}

TEST(PixelFormatTest, LevelBytesFollowTheFormat) {
  EXPECT_EQ(PacLevelSize(static_cast<int32_t>(PacFormat::ARGB8888), 8, 4), 128u);
  EXPECT_EQ(PacLevelSize(static_cast<int32_t>(PacFormat::DXT1), 8, 4), 16u);
  EXPECT_EQ(PacLevelSize(static_cast<int32_t>(PacFormat::DXT5), 8, 4), 32u);
  EXPECT_EQ(PacLevelSize(static_cast<int32_t>(PacFormat::ARGB4444), 8, 4), 64u);
  EXPECT_EQ(PacLevelSize(static_cast<int32_t>(PacFormat::ARGB8888), 0, 4), 0u);
  EXPECT_EQ(PacLevelSize(static_cast<int32_t>(PacFormat::ARGB8888), 4, -1), 0u);
}

}  // namespace
