// The glyph file writer: its list statements, the two record forms and the
// lines it refuses.

#include "tools/font_builder/font_builder.h"

#include <gtest/gtest.h>

namespace {

TEST(FontBuilderTest, WritesTheMagicVersionAndRecordsWithTheirAdvance) {
  GlyphFile glyphFile;
  std::string error;
  ASSERT_TRUE(
      ParseGlyphList("version 257\nglyph 'A' 2 -3 4 10 12 11 # a comment\n", glyphFile, error))
      << error;
  // 'A' is 65 and is stored as 33, so codes are written less 32. The -3 becomes the 16-bit
  // little-endian pair FD FF, and the last value, 11, is the advance, followed by a zero byte that
  // makes the record twelve bytes long.
  const std::vector<uint8_t> bytes = WriteFxy(glyphFile);
  const std::vector<uint8_t> expected = {
      'K', 'v', 'F', 'o', 0x01, 0x01, 0, 0,  // magic, version 0x101
      33,  0,   2,   0,   0xFD, 0xFF, 4, 0, 10, 12, 11, 0};
  EXPECT_EQ(bytes, expected);
}

TEST(FontBuilderTest, WithoutTheMagicTheRecordsAreTenBytesFromTheStart) {
  GlyphFile glyphFile;
  std::string error;
  ASSERT_TRUE(
      ParseGlyphList("magic no\nglyph 66 0 1 2 3 4 9\nglyph 67 0 5 6 7 8\n", glyphFile, error))
      << error;
  const std::vector<uint8_t> bytes = WriteFxy(glyphFile);
  // Two records of ten bytes and no header. The advance 9 of the first glyph is parsed but has no
  // place in this form, so byte 10 is already the next code, 67 - 32 = 35.
  ASSERT_EQ(bytes.size(), 20u);
  EXPECT_EQ(bytes[0], 34);
  EXPECT_EQ(bytes[8], 3);
  EXPECT_EQ(bytes[10], 35);
  EXPECT_EQ(glyphFile.glyphs[1].advance, 7) << "the advance defaults to the width";
}

TEST(FontBuilderTest, RefusesAMalformedLineNamingIt) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"glyph 'A' 0 1 2\n", "line 1: glyph takes"},
      {"\nmagic maybe\n", "line 2: magic takes yes or no"},
      {"size 12\n", "line 1: unknown statement size"},
      {"version -1\n", "line 1: version takes a number"},
  };
  for (const auto& c : cases) {
    GlyphFile glyphFile;
    std::string error;
    EXPECT_FALSE(ParseGlyphList(c.text, glyphFile, error)) << c.text;
    // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
    // the message may be reworded freely.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
