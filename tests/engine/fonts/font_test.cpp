// The legacy fonts on glyph files written by the font builder: reading the
// two record forms, the glyph table, the space glyph, refused and damaged
// files, the choice of a size and the width of a text.

#include "engine/fonts/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/diagnostics.h"
#include "engine/engine.h"
#include "tests/support/fixed_answer_engine.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/font_builder/font_builder.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The expectation does not stop the test: a list that fails to parse is reported with the parser's
// message and the caller goes on with whatever glyphFile then holds. In a list, "glyph 'A' 1 16 32
// 7 12" names the code, then page 1, x 16, y 32, width 7 and height 12; a further number is the
// glyph's own advance.
GlyphFile GlyphFileOf(const char* list) {
  GlyphFile glyphFile;
  std::string error;
  EXPECT_TRUE(ParseGlyphList(list, glyphFile, error)) << error;
  return glyphFile;
}

// Takes the glyphs through the builder's writer and the font's reader in memory, without touching
// the disk. The default path matters to the callers, since it comes back in the log lines and
// texture names they expect, such as "fonts/test-511.paa".
Ref<FontWithSize> Loaded(const GlyphFile& glyphFile, AbstractTextBank& bank,
                         const char* path = "fonts/test") {
  const std::vector<uint8_t> bytes = WriteFxy(glyphFile);
  Ref<FontWithSize> size(new FontWithSize);
  size->LoadData(path, bytes.data(), bytes.size(), bank);
  return size;
}

// The tests read log lines and one changes the interface settings. Both are global, so the fixture
// turns logging on before a test and puts both back after it.
class FontTest : public ::testing::Test {
 protected:
  // The initialiser reads the old log state before the body changes it; reading it after
  // SetLogsSilenced(false) would lose the value the destructor has to restore.
  FontTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~FontTest() override {
    SetLogsSilenced(silenced_);
    TheGameUISettings() = savedUI_;
  }

  // The expected widths further down rest on this size: 160 is the interface width they are
  // divided by, and 120 the interface height that turns a text size into pixels.
  vorn::test::FixedAnswerEngine engine_{160, 120};
  RecordingFrameFunctions frames_;

 private:
  bool silenced_;
  // Taken while the fixture is built, so it holds the settings from before the test body.
  GameUISettings savedUI_ = TheGameUISettings();
};

// "magic no" makes the builder leave the magic out, and the reader then reports version 0. The
// path goes in with capitals and comes back in lower case, both from Path and in the texture name.
TEST_F(FontTest, AFileWithoutTheMagicReadsTenByteRecordsFromItsStart) {
  const Ref<FontWithSize> size =
      Loaded(GlyphFileOf("magic no\nglyph 'A' 1 16 32 7 12\nglyph 'o' 0 0 0 5 9\n"),
             engine_.TextBank(), "Fonts/Plain");
  EXPECT_EQ(size->Version(), 0);
  EXPECT_STREQ(size->Path().CStr(), "fonts/plain");
  const Glyph* const a = size->GetGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, 16);
  EXPECT_EQ(a->y, 32);
  EXPECT_EQ(a->width, 7);
  EXPECT_EQ(a->height, 12);
  EXPECT_EQ(a->advance, 7) << "without its own advance a glyph advances by its width";
  ASSERT_NE(a->texture, nullptr);
  // The page number follows the path with at least two digits: page 1 gives "-01", page 511 gives
  // "-511".
  EXPECT_STREQ(a->texture->GetName().CStr(), "fonts/plain-01.paa");
  EXPECT_EQ(size->MaxHeight(), 12);
  // The widest glyph is the "A" with 7, so the value is 7 - 1 = 6.
  EXPECT_EQ(size->MaxWidthMinus1(), 6);
  // The space takes the "o"'s width and advance.
  EXPECT_EQ(size->GetGlyph(' ')->width, 5);
}

TEST_F(FontTest, WithoutAnOTheSpaceTakesTheWidestWidthMinusOne) {
  // "B" is the widest with 10, so the space gets 10 - 1 = 9. Its advance is that same 9 and not
  // taken from the 11 that "B" advances by.
  const Ref<FontWithSize> size =
      Loaded(GlyphFileOf("glyph 'A' 0 0 0 7 12 8\nglyph 'B' 0 0 0 10 12 11\n"), engine_.TextBank());
  EXPECT_EQ(size->Version(), 0x101);
  EXPECT_EQ(size->GetGlyph('B')->advance, 11);
  const Glyph* const space = size->GetGlyph(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->width, 9);
  EXPECT_EQ(space->advance, 9);
}

TEST_F(FontTest, TheGlyphTableKnowsOnlyTheCodesItHolds) {
  // The codes are given out of order, 200 before 195, and have different widths, so a lookup that
  // depended on file order would return a wrong glyph.
  const Ref<FontWithSize> size =
      Loaded(GlyphFileOf("glyph 200 0 0 0 1 5\nglyph 195 0 0 0 2 5\nglyph 210 0 0 0 3 5\n"),
             engine_.TextBank());
  EXPECT_EQ(size->GetGlyph(200)->width, 1);
  EXPECT_EQ(size->GetGlyph(195)->width, 2);
  EXPECT_EQ(size->GetGlyph(210)->width, 3);
  // Codes between held ones, before or behind them, on other pages.
  for (const int32_t none : {199, -1, 194, 211, 5, 1000, 65536})
    EXPECT_EQ(size->GetGlyph(none), nullptr) << none;
}

TEST_F(FontTest, RecordsOutOfRangeAreSkippedWithOneLinePerFile) {
  // Code 65 + 32 - 200 is negative; pages -1 and 512 lie outside the table.
  const Ref<FontWithSize> size =
      Loaded(GlyphFileOf("glyph -200 0 0 0 5 5\nglyph 'A' -1 0 0 5 5\nglyph "
                         "'B' 512 0 0 5 5\nglyph 'C' 511 0 0 6 7\n"),
             engine_.TextBank());
  // The three bad records come first in the file; "C" still loads after them, and its page 511 is
  // the last one accepted.
  EXPECT_EQ(size->GetGlyph('A'), nullptr);
  EXPECT_EQ(size->GetGlyph('B'), nullptr);
  ASSERT_NE(size->GetGlyph('C'), nullptr);
  EXPECT_STREQ(size->GetGlyph('C')->texture->GetName().CStr(), "fonts/test-511.paa");
  // Comparing the whole list also checks that the three skipped records share one line and that
  // nothing else was logged.
  EXPECT_EQ(frames_.Texts(Slot::LstF),
            std::vector<std::string>{
                "Font fonts/test: 3 glyph records with a code or page out of range skipped"});
}

TEST_F(FontTest, ATooNewVersionIsAFatalError) {
  GlyphFile glyphFile = GlyphFileOf("glyph 'A' 0 0 0 5 5\n");
  // Set on the parsed structure, whose version the writer puts into the file.
  glyphFile.version = 0x102;
  const Ref<FontWithSize> size = Loaded(glyphFile, engine_.TextBank());
  // A height of 0 is how these tests see that no glyph was taken; the "A" would have given 5.
  EXPECT_EQ(size->MaxHeight(), 0);
  // The version is printed in hexadecimal without a prefix, so 0x102 reads as 102.
  EXPECT_EQ(frames_.Texts(Slot::ErrorMessage),
            std::vector<std::string>{"fonts/test: Too new font (version 102)"});
}

TEST_F(FontTest, PathsThatLeaveTheDataAndMissingFilesLoadNothing) {
  // An absolute path, one that climbs out through "..", one with a drive letter, and a well-formed
  // one with no file behind it. They all end in the same log line.
  for (const char* path : {"/etc/fonts/x", "fonts/../../x", "c:\\fonts\\x", "fonts/missing"}) {
    FontWithSize size;
    size.Load(path, engine_.TextBank());
    EXPECT_EQ(size.MaxHeight(), 0) << path;
  }
  EXPECT_EQ(frames_.Texts(Slot::LstF),
            (std::vector<std::string>{
                "Cannot load font /etc/fonts/x", "Cannot load font fonts/../../x",
                "Cannot load font c:\\fonts\\x", "Cannot load font fonts/missing"}));
}

TEST_F(FontTest, AFileOnDiskIsReadAndAnOversizedOneRefused) {
  const std::vector<uint8_t> bytes = WriteFxy(GlyphFileOf("glyph 'A' 0 0 0 5 9\n"));
  {
    // The inner block closes both streams at its end, so the bytes are on disk before Load opens
    // the files.
    std::ofstream out("font_test_disk.fxy", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::ofstream big("font_test_big.fxy", std::ios::binary);
    // One byte more than the limit, the smallest size that has to be refused.
    const std::string filler(FontWithSize::kMaxFileBytes + 1, '\0');
    big.write(filler.data(), static_cast<std::streamsize>(filler.size()));
  }
  FontWithSize size;
  // The path is given without its extension; Load adds ".fxy".
  size.Load("font_test_disk", engine_.TextBank());
  EXPECT_EQ(size.MaxHeight(), 9);
  FontWithSize big;
  big.Load("font_test_big", engine_.TextBank());
  EXPECT_EQ(big.MaxHeight(), 0);
  EXPECT_TRUE(frames_.Contains(Slot::LstF, "Cannot load font font_test_big"));
  std::remove("font_test_disk.fxy");
  std::remove("font_test_big.fxy");
}

// Builds one size per height, in the order given. That order counts, because a tie between sizes
// goes to the one added first. An empty list gives a family without sizes.
Font FamilyOf(AbstractTextBank& bank, std::initializer_list<int> heights) {
  Font font;
  for (const int height : heights) {
    font.AddSize(
        Loaded(GlyphFileOf(("glyph 'A' 0 0 0 5 " + std::to_string(height) + "\n").c_str()), bank));
  }
  return font;
}

TEST_F(FontTest, ASizeIsTakenWithinItsBoundsAroundTheAskedHeight) {
  // For an asked height of 20 the upper bound falls between 21 and 22 and the lower one between 15
  // and 16, so a font may be further below the asked height than above it.
  const struct {
    int height;
    bool taken;
  } cases[] = {{21, true}, {22, false}, {16, true}, {15, false}, {20, true}};
  for (const auto& c : cases) {
    const Font font = FamilyOf(engine_.TextBank(), {c.height});
    EXPECT_EQ(font.SelectSize(20.0f) != nullptr, c.taken) << c.height;
    // The fallback ignores the bounds and finds a size even for the heights 15 and 22 that
    // SelectSize refuses.
    EXPECT_NE(font.SelectSizeFallback(20.0f), nullptr);
  }
  const Font family = FamilyOf(engine_.TextBank(), {12, 19, 21, 30});
  EXPECT_EQ(family.SelectSize(20.0f)->MaxHeight(), 19) << "the first of equally near sizes";
  // 30 is 4 away from 26 and 21 is 5 away, so the nearer one wins. Without any size, as below, the
  // fallback gives null.
  EXPECT_EQ(family.SelectSizeFallback(26.0f)->MaxHeight(), 30);
  EXPECT_EQ(Font().SelectSizeFallback(20.0f), nullptr);
}

TEST_F(FontTest, NamesDifferingInCaseShareOneCacheEntry) {
  FontDescription upper;
  upper.name = RString("DebugSans");
  FontDescription lower;
  lower.name = RString("debugsans");
  const Ref<Font> first = engine_.GetFont(upper);
  const Ref<Font> second = engine_.GetFont(lower);
  EXPECT_EQ(first.Get(), second.Get());
  // The first request used capitals, so the lower-case name shows that the name is folded when the
  // entry is made.
  EXPECT_STREQ(first->Name().CStr(), "debugsans");
}

TEST_F(FontTest, TheWidthOfATextIsItsAdvancesAndStepsOverTheUIWidth) {
  // 120 pixels of interface height at size 0.1: 12-pixel glyphs, drawn
  // pixel aligned at scale 1.
  Font font = FamilyOf(engine_.TextBank(), {});
  font.AddSize(
      Loaded(GlyphFileOf("glyph 'A' 0 0 0 7 12 8\nglyph 'o' 0 0 0 6 12 7\n"), engine_.TextBank()));
  TextAttributes attributes;
  attributes.size = 0.1f;
  attributes.font = &font;
  bool aligned = false;
  float scaleY = 0.0f;
  float scaleX = 0.0f;
  // Selecting the size also fills in the alignment and both scales.
  EXPECT_NE(engine_.SelectFontSize(attributes, aligned, scaleY, scaleX), nullptr);
  EXPECT_TRUE(aligned);
  EXPECT_EQ(scaleX, 1.0f);
  const float width = static_cast<float>(engine_.UIWidth());
  // spacing 0 and space width 1: l = 0, m = 6 ("o"'s width).
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, " "), 6.0f / width);
  // 8 + 7 + 8 = 23, the advances rather than the widths 7 and 6.
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "AoA"), 23.0f / width);
  // The range runs from 1 up to but not including 2, which leaves the "o" with its advance of 7.
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "AoA", 1, 2), 7.0f / width);
  // A character without a glyph counts as a space.
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "Z\xC3\xA9"), 12.0f / width);
  // Every length and every place of a byte past ASCII gives the same sum.
  for (size_t n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, std::string(n, 'A').c_str()),
                    8.0f * static_cast<float>(n) / width);
    // Moves the two-byte character through all nine places among eight "A"s; n = 9 repeats the
    // first. The sum stays 8 * 8 + 6 = 70, as the two bytes count as one missing glyph.
    const std::string mixed = std::string(n % 9, 'A') + "\xC3\xA9" + std::string(8 - n % 9, 'A');
    EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, mixed.c_str()), (8 * 8.0f + 6.0f) / width);
  }
  // With a fixed width both characters count 6, the width of the "o", instead of 8 + 7 = 15.
  attributes.fixedWidth = true;
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "Ao"), 12.0f / width);
  // Longer texts are cut where a formatted text would be.
  attributes.fixedWidth = false;
  const std::string longText(5000, 'A');
  // 2047 of the 5000 characters are counted.
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, longText.c_str()), 2047 * 8.0f / width);
  EXPECT_FLOAT_EQ(engine_.GetTextWidthF(0.1f, &font, "%s", "AA"), 16.0f / width);
  // A family without sizes measures nothing.
  Font empty;
  attributes.font = &empty;
  EXPECT_EQ(engine_.GetTextWidth(attributes, "AA"), 0.0f);
}

}  // namespace

namespace {

TEST_F(FontTest, AMeasureFollowsChangesOfTheFontAndTheUIArea) {
  Font font;
  font.AddSize(Loaded(GlyphFileOf("glyph 'A' 0 0 0 7 12 8\n"), engine_.TextBank()));
  TextAttributes attributes;
  attributes.size = 0.1f;
  attributes.font = &font;
  // Measured before anything changes, so that a remembered result would show up in the later
  // measures.
  const float before = engine_.GetTextWidth(attributes, "AA");
  EXPECT_FLOAT_EQ(before, 16.0f / 160.0f);
  // A nearer size added to the family is taken from the next measure on.
  font.AddSize(Loaded(GlyphFileOf("glyph 'A' 0 0 0 9 12 10\n"), engine_.TextBank()));
  // The same glyph height as the first family but an advance of 10, so "AA" is 20 wide. Switching
  // the font in the same attributes must not bring back the earlier 16.
  Font other;
  other.AddSize(Loaded(GlyphFileOf("glyph 'A' 0 0 0 9 12 10\n"), engine_.TextBank()));
  attributes.font = &other;
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "AA"), 20.0f / 160.0f);
  attributes.font = &font;
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "AA"), before) << "the first of equal sizes";
  // Another UI area (at half the UI scale): the measure is that of an
  // engine that never measured before on it. The 11-pixel glyphs are drawn
  // pixel aligned before and scaled after.
  Font eleven;
  // The asked height is 12 pixels, near enough to 11 for drawing at scale 1: 2 * 8 = 16.
  eleven.AddSize(Loaded(GlyphFileOf("glyph 'A' 0 0 0 7 11 8\n"), engine_.TextBank()));
  attributes.font = &eleven;
  const float aligned = engine_.GetTextWidth(attributes, "AA");
  EXPECT_FLOAT_EQ(aligned, 16.0f / 160.0f);
  // Stays unmeasured until both engines have the new area, so its answer cannot come from an
  // earlier measure.
  vorn::test::FixedAnswerEngine fresh{160, 120};
  TheGameUISettings().uiScale = 0.5f;
  UIAreaPreset preset;
  // One preset is computed and applied to both engines, so they differ in nothing but what was
  // measured before.
  engine_.ComputeUIAreaPreset(preset, 4.0f / 3.0f, false);
  engine_.ApplyUIAreaPreset(preset);
  fresh.ApplyUIAreaPreset(preset);
  ASSERT_EQ(engine_.UIWidth(), 80);
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "AA"), fresh.GetTextWidth(attributes, "AA"));
  // Half of 120 is 60 pixels of height, and size 0.1 asks for 6 of them. The 11-pixel glyphs are
  // scaled by 6/11, so 16 becomes about 8.73, over the new width of 80.
  EXPECT_FLOAT_EQ(engine_.GetTextWidth(attributes, "AA"), 16.0f * (6.0f / 11.0f) / 80.0f);
}

}  // namespace
