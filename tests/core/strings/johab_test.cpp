#include "core/strings/johab.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>

namespace {

struct GlyphCase {
  uint8_t b0;
  uint8_t b1;
  JohabGlyphs expected;
};

TEST(JohabTest, KnownCodesGiveTheirGlyphs) {
  const GlyphCase cases[] = {
      // 가: no final, so the initial and vowel take their first shapes.
      {0x88, 0x61, {129, 289, 128}},
      // 각: a final moves the initial to set 5 and the vowel to set 2.
      {0x88, 0x62, {229, 333, 377}},
      // 꽉 (initial 2, vowel 10, final 1): initial set 7, vowel set 3,
      // final set 0.
      {0x8D, 0xC2, {128 + 20 * 7 + 2, 288 + 22 * 3 + 10, 376 + 28 * 0 + 1}},
      // The fill code: every part missing.
      {0x84, 0x41, {128, 128, 128}},
      // Initial fill with a vowel only (ㅏ alone).
      {0x84, 0x61, {128, 289, 128}},
  };
  for (const GlyphCase& c : cases) {
    JohabGlyphs glyphs;
    EXPECT_TRUE(DecodeJohabSyllable(c.b0, c.b1, glyphs));
    EXPECT_EQ(glyphs.initial, c.expected.initial) << std::hex << int(c.b0) << ' ' << int(c.b1);
    EXPECT_EQ(glyphs.vowel, c.expected.vowel) << std::hex << int(c.b0) << ' ' << int(c.b1);
    EXPECT_EQ(glyphs.final, c.expected.final) << std::hex << int(c.b0) << ' ' << int(c.b1);
  }
}

class IconvFromJohab {
 public:
  IconvFromJohab() : converter_(iconv_open("UTF-32LE", "JOHAB")) {}
  ~IconvFromJohab() {
    if (Available()) iconv_close(converter_);
  }
  bool Available() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  // The one code point the two bytes stand for, or 0.
  uint32_t Convert(uint8_t b0, uint8_t b1) {
    char in[2] = {static_cast<char>(b0), static_cast<char>(b1)};
    char out[16];
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = 2;
    size_t outLeft = sizeof(out);
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter_, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1))
      return 0;
    if (inLeft != 0 || sizeof(out) - outLeft != 4) return 0;
    uint32_t codePoint;
    std::memcpy(&codePoint, out, 4);
    return codePoint;
  }

 private:
  iconv_t converter_;
};

// Every syllable the system's converter knows decomposes into the same
// initial, vowel and final as its Unicode code point; each glyph lies in the
// range of its part, and its place in its set is that part's index.
TEST(JohabTest, EverySyllableMatchesItsUnicodeDecomposition) {
  IconvFromJohab converter;
  if (!converter.Available()) GTEST_SKIP() << "no JOHAB converter in this C library";

  constexpr uint32_t kFirstSyllable = 0xAC00;
  constexpr uint32_t kLastSyllable = 0xD7A3;
  int syllables = 0;
  for (int b0 = 0x84; b0 <= 0xD3; ++b0) {
    for (int b1 = 0x41; b1 <= 0xFE; ++b1) {
      const uint32_t codePoint =
          converter.Convert(static_cast<uint8_t>(b0), static_cast<uint8_t>(b1));
      if (codePoint < kFirstSyllable || codePoint > kLastSyllable) continue;
      ++syllables;
      const uint32_t s = codePoint - kFirstSyllable;
      const int initial = static_cast<int>(s / 588) + 1;
      const int vowel = static_cast<int>(s % 588 / 28) + 1;
      const int final = static_cast<int>(s % 28);

      JohabGlyphs glyphs;
      ASSERT_TRUE(DecodeJohabSyllable(static_cast<uint8_t>(b0), static_cast<uint8_t>(b1), glyphs));
      SCOPED_TRACE(testing::Message() << std::hex << b0 << ' ' << b1 << " U+" << codePoint);
      ASSERT_GE(glyphs.initial, 128);
      ASSERT_LT(glyphs.initial, 288);
      ASSERT_EQ((glyphs.initial - 128) % 20, initial);
      ASSERT_GE(glyphs.vowel, 288);
      ASSERT_LT(glyphs.vowel, 376);
      ASSERT_EQ((glyphs.vowel - 288) % 22, vowel);
      if (final == 0) {
        ASSERT_EQ(glyphs.final, 128);
      } else {
        ASSERT_GE(glyphs.final, 376);
        ASSERT_LT(glyphs.final, 376 + 4 * 28);
        ASSERT_EQ((glyphs.final - 376) % 28, final);
      }
    }
  }
  // The converter knows the whole syllable block, so no syllable went
  // untested.
  EXPECT_EQ(syllables, 11172);
}

}  // namespace
