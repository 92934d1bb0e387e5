// Widget fonts: reading font files and their refusals, the manager's two
// caches, faces and the size choice, and text batches drawn through the
// recording back end.

#include "widgets/widget_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "resources/resource_manager.h"
#include "tests/widgets/widget_font_support.h"

namespace zrn {
namespace {

using widget_font_writer::FontDescription;

// Writes small fonts with known metrics into the test folder, loads them through a widget manager
// and compares what comes back with hand-worked numbers. Loading runs from a face's size list or a
// single font file, through its atlas, into the manager's caches; most tests use the fixture's
// recording back end, while the deviceless ones build their own managers. Batch tests need a
// strict order: begin, render, end, and then a look at the recorded vertices. The last test skips
// files altogether, building fonts from in-memory data to check that two ways of measuring a text
// agree.
class WidgetFontTest : public FontTestBase {};

TEST_F(WidgetFontTest, AWrittenFaceLoadsBothSizesInFileOrder) {
  const std::string face = TestFilePath("tinyface");
  std::string error;
  ASSERT_TRUE(widget_font_writer::WriteTinyFace(face, error)) << error;
  const FontGeneratorRef generator = manager_.GetFontGenerator(face.c_str());
  ASSERT_EQ(generator->Fonts().size(), 2u);
  EXPECT_EQ(generator->Fonts()[0]->LineHeight(), 12);
  EXPECT_EQ(generator->Fonts()[1]->LineHeight(), 16);
  EXPECT_EQ(generator->Fonts()[1]->Size(), 16);
  EXPECT_EQ(generator->GetName(), face);
  // A size that failed to load would not show in the font checks alone; the empty log confirms
  // that the face loaded without a warning.
  EXPECT_TRUE(log_.Lines().empty());
  // The same face again is the cached one, listed once.
  EXPECT_EQ(manager_.GetFontGenerator(face.c_str()).Get(), generator.Get());
  EXPECT_EQ(manager_.FaceList().size(), 1u);
}

// Cuts the last 7 bytes, so the sizes written in the file promise more data than it holds. The
// input needs at least 7 bytes, because the subtraction is unsigned.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes) {
  bytes.resize(bytes.size() - 7);
  return bytes;
}

// Overwrites bytes 8 to 11, the form type that follows the 4-byte FORM id and its 4-byte size. The
// type must have at least 4 characters and the file at least 12 bytes.
std::vector<uint8_t> WithFormType(std::vector<uint8_t> bytes, const char* type) {
  std::copy(type, type + 4, bytes.begin() + 8);
  return bytes;
}

std::vector<uint8_t> TooManyGlyphs() {
  FontDescription font = FixedFont(10, 20);
  std::vector<uint8_t> bytes = widget_font_writer::WriteFont(font);
  // The glyph count of GLPS: after FORM (12), HEAD (8 + 4 + 5 + 8), GLPS header (8) and 8 bytes.
  const size_t at = 12 + 8 + 4 + 5 + 8 + 8 + 8;
  // The offset comes to 53. The count is stored low byte first, and its fourth byte is already 0
  // for 95 glyphs, so three writes give 0x00010000. That is one more than 16 bits can hold, and
  // far more than the 95 glyph records that follow.
  bytes[at] = 0x00;
  bytes[at + 1] = 0x00;
  bytes[at + 2] = 0x01;  // 65,536
  return bytes;
}

TEST_F(WidgetFontTest, RefusedFilesLoadAsNoneAndTheRefusalIsRemembered) {
  const std::vector<uint8_t> good = widget_font_writer::WriteFont(FixedFont(10, 20));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"font_form", WithFormType(good, "FONT")},
      {"truncated", Truncated(good)},
      {"empty", {}},
      {"glyph_count", TooManyGlyphs()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TestFilePath(c.name);
    WriteTestBytes(path + ".fnt", c.bytes);
    // A good atlas lies beside each bad font file, so a failed load can only be the font file's
    // doing and not a missing texture's.
    WriteTestBytes(path + ".edds", widget_font_writer::WriteAtlas(256, 256));
    EXPECT_FALSE(manager_.LoadFont(path.c_str(), 0.0f));
    // A good file in its place is not read: the cache answers.
    WriteTestBytes(path + ".fnt", good);
    EXPECT_FALSE(manager_.LoadFont(path.c_str(), 0.0f));
  }
  EXPECT_FALSE(manager_.LoadFont((TestFilePath("absent")).c_str(), 0.0f));
}

TEST_F(WidgetFontTest, AVersionTwoFileLoadsWithoutBearings) {
  // Apart from the form type this is the usual 10 x 20 font, so a reader that took the wrong
  // record length for this version would get the count or the advance of 'a' wrong.
  FontDescription font = FixedFont(10, 20);
  font.formType = "FNT2";
  const std::string path = WriteTestFont("version2", font);
  const RenderFontRef loaded = manager_.LoadFont(path.c_str(), 0.0f);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GlyphCount(), 95u);
  EXPECT_EQ(loaded->FindGlyph('a')->bearing, 0.0f);
  EXPECT_EQ(loaded->FindGlyph('a')->advance, 10.0f);
}

// The counterpart of the refused font files: here the font file is good and just its atlas is
// absent, so a later load has to try again rather than answer from the cache.
TEST_F(WidgetFontTest, AMissingAtlasIsNotRemembered) {
  const std::string path = WriteTestFont("late_atlas", FixedFont(10, 20), false);
  // WriteTestFont without an atlas leaves an older one in place. When the tests are repeated in
  // one process the path is the same, and the atlas written below would still be there.
  std::remove((path + ".edds").c_str());
  EXPECT_FALSE(manager_.LoadFont(path.c_str(), 0.0f));
  WriteTestBytes(path + ".edds", widget_font_writer::WriteAtlas(256, 256));
  const RenderFontRef font = manager_.LoadFont(path.c_str(), 0.0f);
  ASSERT_TRUE(font);
  EXPECT_EQ(manager_.LoadFont(path.c_str(), 0.0f).Get(), font.Get()) << "cached once it loads";
  EXPECT_EQ(font->Name(), path + ".fnt");
}

TEST(DevicelessFontTest, WithoutAGraphicsDeviceTheAtlasGivesItsSizeAndNoTexture) {
  // A server's resources: no device, so the texture layer keeps no atlas.
  IResourceManager resources;
  // This manager is given no test atlas loader, unlike the fixture's, so its atlases go through
  // the resource manager, which has to be current before the first font is loaded.
  resources.MakeCurrent();
  IWidgetManager manager(nullptr, 1280, 720);
  const std::string path = WriteTestFont("deviceless", FixedFont(10, 20));
  const RenderFontRef font = manager.LoadFont(path.c_str(), 0.0f);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Atlas(), nullptr);
  EXPECT_EQ(font->AtlasWidth(), 256);
  EXPECT_EQ(font->AtlasHeight(), 256);
  int32_t size[2] = {0, 0};
  ASSERT_TRUE(font->GetTextSize(u"abc", -1, size, 0.0f));
  // Three glyphs of 10 each, with no kerning or bearings: 30.
  EXPECT_EQ(size[0], 30) << "text is measured as with an atlas";
  // An atlas that is missing or no image leaves no font, and is looked for again.
  const std::string late = WriteTestFont("deviceless_late", FixedFont(10, 20), false);
  WriteTestBytes(late + ".edds", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_FALSE(manager.LoadFont(late.c_str(), 0.0f));
  std::remove((late + ".edds").c_str());
  EXPECT_FALSE(manager.LoadFont(late.c_str(), 0.0f));
  // A size other than the usual 256 x 256 shows that the width and height are read from the atlas
  // file itself.
  WriteTestBytes(late + ".edds", widget_font_writer::WriteAtlas(128, 64));
  const RenderFontRef later = manager.LoadFont(late.c_str(), 0.0f);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->AtlasWidth(), 128);
  EXPECT_EQ(later->AtlasHeight(), 64);
}

// Runs the steps with the working folder moved to folder, where the
// engine's relative face name is looked for when no file system runs.
template <typename Steps>
void InFolder(const std::filesystem::path& folder, Steps&& steps) {
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  // That happens only when the steps return normally; they must not throw.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  steps();
  std::filesystem::current_path(previous);
}

TEST(DevicelessFontTest, TheEngineManagerTakesItsDefaultFontFromTheWrittenFace) {
  // A server's start: no device, the sample's face written by the writer.
  // The resource manager says once per process which loaders it lacks:
  // made before the capture, so that only the fonts' lines are caught.
  IResourceManager resources;
  resources.MakeCurrent();
  WidgetLogCapture log;
  const std::filesystem::path folder = TestFilePath("start_face");
  // The face's name contains folders, and opening a file for writing does not create them.
  std::filesystem::create_directories(folder / "ui/fonts");
  std::string error;
  ASSERT_TRUE(
      widget_font_writer::WriteTinyFace((folder / IWidgetManager::kDefaultFace).string(), error))
      << error;
  IWidgetManager manager(nullptr, 1280, 720);
  InFolder(folder, [&] { manager.LoadDefaultFace(); });
  const RenderFontRef font = manager.GetDefaultFont();
  ASSERT_TRUE(font) << "the face's sizes load without a device";
  // The name keeps the relative face path, although the files were written by their full path: the
  // manager looked them up from the working folder.
  EXPECT_EQ(font->Name(), std::string(IWidgetManager::kDefaultFace) + "12.fnt") << "the smallest";
  EXPECT_EQ(font->LineHeight(), 12);
  // The streamed message is evaluated only when the check fails, so front() is not reached with an
  // empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;

  // Without the face the manager has no default font and says so.
  IWidgetManager bare(nullptr, 1280, 720);
  const std::filesystem::path empty = TestFilePath("no_face");
  std::filesystem::create_directories(empty);
  InFolder(empty, [&] { bare.LoadDefaultFace(); });
  EXPECT_FALSE(bare.GetDefaultFont());
  // The capture spans both managers. The first logged nothing, so the single line is the second
  // one's.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Font 'ui/fonts/vorn' not found");
}

TEST_F(WidgetFontTest, AFaceWithoutALoadableSizeWarnsAndHoldsTheDefaultFont) {
  const RenderFontRef fallback = UseFixedDefaultFont();
  const std::string face = TestFilePath("hollow");
  // The list names the sizes 10 and 14, but neither font file is written. The face therefore opens
  // and yields no size, which is a different case from a face whose list is missing.
  WriteTestText("hollow.xml", widget_font_writer::FaceXml({10, 14}));
  const FontGeneratorRef generator = manager_.GetFontGenerator(face.c_str());
  ASSERT_EQ(generator->Fonts().size(), 1u);
  EXPECT_EQ(generator->Fonts()[0].Get(), fallback.Get());
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].text, "Font '" + face + "' not found");
  EXPECT_EQ(log_.Lines()[0].level, 3u);
}

// No size list is written for this name, so the generator falls back to loading the path as one
// font file and holds just that font.
TEST_F(WidgetFontTest, AFaceWhoseFileDoesNotOpenIsItselfASizedFont) {
  const std::string path = WriteTestFont("single", FixedFont(10, 20));
  const FontGeneratorRef generator = manager_.GetFontGenerator(path.c_str());
  ASSERT_EQ(generator->Fonts().size(), 1u);
  EXPECT_EQ(generator->Fonts()[0]->Name(), path + ".fnt");
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(WidgetFontTest, RangesGiveGlyphsOnlyToCodesFrom32) {
  FontDescription font = FixedFont(10, 20);
  // The first range covers codes 30 to 34. Codes 30 and 31 are dropped without using up a glyph,
  // so 32 takes glyph 0, 33 takes 1 and 34 takes 2; the second range goes on with 3 for code 100
  // and 4 for 101.
  font.ranges = {{30, 5}, {100, 2}};
  const std::string path = WriteTestFont("ranges", font);
  const RenderFontRef loaded = manager_.LoadFont(path.c_str(), 0.0f);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GlyphIndex(30), kFontNoGlyph);
  EXPECT_EQ(loaded->GlyphIndex(31), kFontNoGlyph);
  EXPECT_EQ(loaded->GlyphIndex(32), 0);
  EXPECT_EQ(loaded->GlyphIndex(33), 1);
  EXPECT_EQ(loaded->GlyphIndex(34), 2);
  EXPECT_EQ(loaded->GlyphIndex(100), 3);
  EXPECT_EQ(loaded->GlyphIndex(102), kFontNoGlyph);
}

TEST_F(WidgetFontTest, RangesBeyondTheGlyphTableStayUnmapped) {
  FontDescription font = FixedFont(10, 20);
  font.glyphs.resize(3);
  // The range claims 40 codes from 32 on, but the table holds 3 glyphs: codes 32 to 34 get glyphs
  // 0 to 2, and 35 would need glyph 3.
  font.ranges = {{32, 40}};
  const RenderFontRef loaded = manager_.LoadFont(WriteTestFont("short", font).c_str(), 0.0f);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GlyphIndex(34), 2);
  EXPECT_EQ(loaded->GlyphIndex(35), kFontNoGlyph);
  EXPECT_EQ(loaded->FindGlyph(35), loaded->FindGlyph(32)) << "drawn as the space";
}

TEST_F(WidgetFontTest, GlyphCornersScaleAndKerningFollowTheAtlasAndScale) {
  FontDescription font = FixedFont(10, 20);
  font.offset = 3;
  // In order: x, y, width, height, bearing and extra. The right edge is 8 + 8 = 16 and the bottom
  // 16 + 20 = 36 atlas pixels.
  font.glyphs[1] = {8, 16, 8, 20, 2, 1};
  font.kerning = {{'b', 'a', 5}, {'a', 'v', -2}};  // out of order on purpose
  const RenderFontRef loaded = manager_.LoadFont(WriteTestFont("scaled", font).c_str(), 1.5f);
  ASSERT_TRUE(loaded);
  const IRenderFont::Glyph& glyph = *loaded->FindGlyph(33);
  // Texture coordinates are whole numbers in which 32767 stands for the full atlas side, so pixel
  // 8 of 256 becomes 1023 after the division drops its fraction. They do not change with the
  // font's scale.
  EXPECT_EQ(glyph.uMin, 8 * 32767 / 256);
  EXPECT_EQ(glyph.vMin, 16 * 32767 / 256);
  EXPECT_EQ(glyph.uMax, 16 * 32767 / 256);
  EXPECT_EQ(glyph.vMax, 36 * 32767 / 256);
  // The metrics do take the scale of 1.5: the advance is 8 * 1.5 = 12 without the extra, which is
  // kept apart, and the offset 3 * 1.5 = 4.5 is cut to 4.
  EXPECT_EQ(glyph.advance, 12.0f);
  EXPECT_EQ(glyph.bearing, 3.0f);
  EXPECT_EQ(glyph.extra, 1.5f);
  EXPECT_EQ(loaded->LineHeight(), 30);
  EXPECT_EQ(loaded->VerticalOffset(), 4);
  EXPECT_EQ(loaded->GetKerning('a', 'v'), -3.0f);
  EXPECT_EQ(loaded->GetKerning('b', 'a'), 7.5f);
  // Pairs are ordered: 'b' before 'a' is kerned, 'a' before 'b' is not.
  EXPECT_EQ(loaded->GetKerning('a', 'b'), 0.0f);
}

TEST_F(WidgetFontTest, SelectFontTakesTheLargestLineBelowTheHeight) {
  const std::string face = TestFilePath("three");
  for (uint16_t line : {12, 16, 24}) {
    WriteTestFont("three" + std::to_string(line), FixedFont(8, line));
  }
  WriteTestText("three.xml", widget_font_writer::FaceXml({12, 16, 24}));
  const FontGeneratorRef generator = manager_.GetFontGenerator(face.c_str());
  ASSERT_EQ(generator->Fonts().size(), 3u);
  const struct {
    int32_t height;
    int32_t line;
  } cases[] = {{16, 12}, {17, 16}, {5, 12}, {25, 24}, {24, 16}};
  // The line must be strictly lower than the height: 16 picks 12, while 17 picks 16. Height 5 is
  // below every size and gets the smallest. The result tells whether the current font was changed,
  // so a repeated call answers false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    RenderFontRef current;
    EXPECT_TRUE(generator->SelectFont(c.height, current));
    EXPECT_EQ(current->LineHeight(), c.line);
    EXPECT_FALSE(generator->SelectFont(c.height, current)) << "unchanged the second time";
  }
}

class TextBatchTest : public FontTestBase {
 protected:
  void SetUp() override {
    FontDescription description = FixedFont(10, 20);
    // FixedFont's glyphs start at code 32, hence the index. With this bearing of 2 and the kerning
    // of -3, a 'b' after an 'a' starts 9 to the right of it instead of 10.
    description.glyphs['b' - 32].bearing = 2;
    description.kerning = {{'a', 'b', -3}};
    font_ = manager_.LoadFont(WriteTestFont("batch", description).c_str(), 0.0f);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use font_
    // without checking it.
    ASSERT_TRUE(font_);
  }
  RenderFontRef font_;
};

TEST_F(TextBatchTest, TextIsDrawnOnlyInsideOneOpenBatch) {
  EXPECT_FALSE(font_->RenderText(0, 0, 0, u"a", 1, 0xFFFFFFFF, 0, 1, 1));
  ASSERT_TRUE(font_->BeginText(0, 0, nullptr, 0xFFFFFFFF));
  // The refused call must leave the first batch open; the RenderText that follows relies on it.
  EXPECT_FALSE(font_->BeginText(0, 0, nullptr, 0xFFFFFFFF)) << "one batch at a time";
  EXPECT_TRUE(font_->RenderText(0, 0, 0, u"\n\n\n", 3, 0xFFFFFFFF, 0, 1, 1));
  font_->EndText(0);
  EXPECT_TRUE(backEnd_.texts.empty()) << "line feeds alone request no vertices";
  EXPECT_FALSE(IRenderFont::BatchOpen());
}

TEST_F(TextBatchTest, GlyphsAdvanceWithKerningBearingAndLineFeeds) {
  ASSERT_TRUE(font_->BeginText(0, 0, nullptr, 0xFF00FF00));
  ASSERT_TRUE(font_->RenderText(0, 100, 50, u"ab\na", 4, 0xFF00FF00, 0, 1, 1));
  font_->EndText(0);
  ASSERT_EQ(backEnd_.texts.size(), 1u);
  const auto corners = backEnd_.GlyphCorners();
  ASSERT_EQ(corners.size(), 3u);
  EXPECT_EQ(corners[0], (std::array<float, 2>{100, 50}));
  // 'a' advances 10, kerned by -3; 'b' adds its bearing 2.
  EXPECT_EQ(corners[1], (std::array<float, 2>{109, 50}));
  // The line feed takes the pen back to the starting x of 100 and down by the line height: 50 + 20
  // = 70.
  EXPECT_EQ(corners[2], (std::array<float, 2>{100, 70}));
  const WidgetTextVertex& bottomLeft = backEnd_.texts[0][0];
  EXPECT_EQ(bottomLeft.y, 70.0f);
  EXPECT_EQ(bottomLeft.color, 0xFF00FF00u);
  const IRenderFont::Glyph& a = *font_->FindGlyph('a');
  // One 32-bit value holds both coordinates, v in the high half and u in the low half; the bottom
  // left corner thus pairs vMax with uMin.
  EXPECT_EQ(bottomLeft.uv, uint32_t{a.vMax} << 16 | a.uMin);
}

TEST_F(TextBatchTest, ALongTextIsDrawnInBlocksOf1024Glyphs) {
  const std::u16string text(1500, u'a');
  ASSERT_TRUE(font_->BeginText(0, 0, nullptr, 0xFFFFFFFF));
  ASSERT_TRUE(font_->RenderText(0, 0, 0, text.data(), 1500, 0xFFFFFFFF, 0, 1, 1));
  font_->EndText(0);
  ASSERT_EQ(backEnd_.texts.size(), 2u);
  // Each glyph is two triangles, 6 vertices, and 1500 glyphs split into 1024 + 476. The last
  // corner, at 1499 * 10, shows that the pen carries on across the split.
  EXPECT_EQ(backEnd_.texts[0].size(), 1024u * 6);
  EXPECT_EQ(backEnd_.texts[1].size(), 476u * 6);
  EXPECT_EQ(backEnd_.GlyphCorners().back()[0], 1499.0f * 10);
}

TEST_F(TextBatchTest, ControlCharactersBeforeTheEndAreReadWithinTheCount) {
  // Kerning looks at the next character only inside the count.
  const char16_t text[] = {'\n', '\n', 'a', 'b'};
  ASSERT_TRUE(font_->BeginText(0, 0, nullptr, 0xFFFFFFFF));
  // The array has no terminator, so the count alone ends the text. Of the three characters counted
  // only 'a' makes a glyph.
  ASSERT_TRUE(font_->RenderText(0, 0, 0, text, 3, 0xFFFFFFFF, 0, 1, 1));
  font_->EndText(0);
  EXPECT_EQ(backEnd_.GlyphCount(), 1u);
}

TEST_F(TextBatchTest, TextSizeCountsLinesAndTheWidestLine) {
  const struct {
    const char16_t* text;
    int32_t max;
    int32_t width;
    int32_t height;
  } cases[] = {
      {u"a\nb", -1, 12, 41},  // 'b' alone: its bearing is not added on a first glyph
      {u"ab", -1, 19, 20},   {u"ab", 1, 10, 20}, {u"aaa\na", -1, 30, 41}, {u"", -1, 0, 20},
  };
  // A max of -1 measures up to the terminator. "ab" is 10 - 3 + 2 + 10 = 19 wide, and just 10 when
  // cut to one character. Two lines are 20 + 20 + 1 = 41 high, and an empty text still counts as
  // one line.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    int32_t size[2] = {-1, -1};
    ASSERT_TRUE(font_->GetTextSize(c.text, c.max, size, 0.0f));
    EXPECT_EQ(size[0], c.width);
    EXPECT_EQ(size[1], c.height);
  }
  int32_t size[2];
  EXPECT_FALSE(font_->GetTextSize(nullptr, -1, size, 0.0f));
  ASSERT_TRUE(font_->GetTextSize8("a\nb", -1, size, 2.0f));
  // The given scale of 2 doubles both lines but not the extra 1: 40 + 40 + 1 = 81.
  EXPECT_EQ(size[1], 81);
}

TEST_F(WidgetFontTest, SizesBeyondAnIntAreClampedNotWrapped) {
  FontDescription font = FixedFont(10, 20);
  font.offset = 0x7FFFFFFF;
  // The first pair pushes the width of "ab" past the largest int, where wrapping would turn it
  // negative. The second pulls the pen of "cd" far below 0, and the width must still not be
  // negative.
  font.kerning = {{'a', 'b', 0x7FFFFFFE}, {'c', 'd', -0x7FFFFFFF}};
  const RenderFontRef loaded = manager_.LoadFont(WriteTestFont("huge", font).c_str(), 0.0f);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->VerticalOffset(), INT32_MAX);
  int32_t size[2];
  ASSERT_TRUE(loaded->GetTextSize(u"ab", -1, size, 0.0f));
  EXPECT_EQ(size[0], INT32_MAX);
  ASSERT_TRUE(loaded->GetTextSize(u"cd", -1, size, 0.0f));
  EXPECT_GE(size[0], 0);
}

// A font of uneven glyphs: bearings and extra spacing from the ranges
// given, kerning pairs when asked for, and codes without a glyph.
struct UnevenShape {
  const char* name;
  bool kerned;
  bool bearings;
  int lowestBearing;  // bearings run from here to here + 4
  int lowestExtra;    // extras from here to here + 2
};

FontFileData UnevenFont(const UnevenShape& shape) {
  FontFileData data;
  data.version = 3;
  // The map covers codes 0 to 299; a higher code lies outside it altogether, which is another case
  // than an unmapped code inside it.
  data.codeMap.assign(300, kFontNoGlyph);
  for (uint16_t code = 32; code < 300; ++code) {
    if (code >= 120 && code < 0x100) continue;  // unmapped: measured as the space
    // The index is taken before the glyph is added. Codes 32 to 119 fill glyphs 0 to 87, so after
    // the gap code 256 gets glyph 88.
    data.codeMap[code] = static_cast<uint16_t>(data.glyphs.size());
    const int bearing = shape.bearings ? code % 5 + shape.lowestBearing : 0;
    data.glyphs.push_back({0, 0, static_cast<uint16_t>(3 + code % 7), 20,
                           static_cast<int16_t>(bearing),
                           static_cast<int16_t>(code % 3 + shape.lowestExtra)});
  }
  if (!shape.kerned) return data;
  for (uint32_t first : {'a', 'e', 'o', ' '}) {
    for (uint32_t second : {'b', 'l', 't', '-'}) {
      // The key holds the first code in its high half. The amounts have both signs: 'a' gives 97 %
      // 4 - 2 = -1, 'o' gives 1 and the space -2.
      data.kerning.push_back({first << 16 | second, static_cast<int32_t>(first % 4) - 2});
    }
  }
  // The space and '-' are pushed last in their loops though their codes are the lowest, so the
  // pairs are not yet in key order.
  std::sort(data.kerning.begin(), data.kerning.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });
  return data;
}

TEST(TextRunWidthTest, AGrowingRunMeasuresWhatGetTextSizeMeasures) {
  IWidgetManager manager(nullptr, 1280, 720);
  // Kerned fonts, and unkerned ones whose pen may or may not move back,
  // with and without bearings: each takes its own path through a run.
  const UnevenShape shapes[] = {
      {"kerned", true, true, -2, 0},
      {"backward bearings", false, true, -2, 0},
      {"forward bearings", false, true, 0, 0},
      {"no bearings", false, false, 0, 0},
      {"no bearings, backward extra", false, false, 0, -2},
  };
  for (const UnevenShape& shape : shapes) {
    // At 1.37 the widths have fractions, so both ways of measuring must also add and round alike.
    for (const float scale : {1.0f, 1.37f}) {
      const IRenderFont font("uneven.fnt", &manager, {}, 256, 256, UnevenFont(shape), scale);
      // The fixed seed gives the same texts on every run, and again for each shape and scale, so a
      // reported trial can be repeated.
      std::mt19937 random(144);
      // Mixes kerned letters, line feeds, a tab, codes in the unmapped gap such as 'z' and 0x80,
      // the mapped 0x100 and 0x12b, and 0x3a9 beyond the map's end.
      const std::u16string alphabet = u"abelot -|:\n\tz{~\x7f\x80\x100\x12b\x3a9";
      for (int trial = 0; trial < 40; ++trial) {
        std::u16string text;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        if (trial % 10 == 0) text[random() % text.size()] = u'\0';  // an early end
        // The start lies below the text's size, so at least one character is left to measure.
        const size_t start = random() % text.size();
        TextRunWidth run(font, text.c_str() + start, text.size() - start, 0.0f);
        // Growing by one, by leaps, then back to a shorter run.
        std::vector<size_t> counts;
        for (size_t n = 0; n <= text.size() - start; n += 1 + random() % 3) counts.push_back(n);
        counts.push_back(1);
        // The steps of 1 to 3 may jump over the full length, so it is added here, right after the
        // drop to 1.
        counts.push_back(text.size() - start);
        // One run object answers all counts in turn, so anything it keeps from an earlier count is
        // checked against a measurement made afresh.
        for (const size_t count : counts) {
          int32_t size[2] = {0, 0};
          font.GetTextSize(text.c_str() + start, static_cast<int32_t>(count), size, 0.0f);
          EXPECT_EQ(run.Width(count), count == 0 ? 0 : size[0])
              << shape.name << ", scale " << scale << ", trial " << trial << ", count " << count;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zrn
