// The text and multiline text widgets over a 10 x 20 font whose dash is 4
// wide: alignment, scaling and offsets as drawn through the recording back
// end, loading from layouts, and the multiline layout's breaks at bars and
// at the width, hyphenation and its limits.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"
#include "widgets/multiline_text_widget.h"
#include "widgets/text_widget.h"

namespace zrn {
namespace {

std::string TextLayout(const std::string& widgets) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<layout>\n" + widgets + "</layout>\n";
}

// Name and value are inserted unescaped, so callers pass text without quotes or other characters
// special to XML.
std::string Property(const std::string& name, const std::string& value) {
  return "<property name=\"" + name + "\" value=\"" + value + "\"/>";
}

class TextWidgetTest : public FontTestBase {
 protected:
  void SetUp() override { ASSERT_TRUE(UseFixedDefaultFont()); }

  // The type information and the cast both come from Type, so the widget created is the one
  // returned. The flags are added to the exact ones, which keep rect in pixels.
  template <typename Type>
  Type* Make(const WidgetRect& rect, uint32_t flags = 0) {
    Widget* const widget = manager_.CreateWidget(
        &Type::kTypeInfo, nullptr, rect, VISIBLE | EXACTPOS | EXACTSIZE | flags, 0xFFFFFFFF, 0);
    return static_cast<Type*>(widget);
  }

  // A widget of the class at (100, 50), 200 x height pixels, from a layout.
  Widget* Load(const std::string& type, const std::string& properties, float height = 40) {
    // The given properties come last, after the fixed geometry. An unreadable layout gives null,
    // which the tests check before drawing.
    const std::string text =
        TextLayout("<widget class=\"" + type + "\" name=\"t\">" + Property("position", "100 50") +
                   Property("size", "200 " + std::to_string(height)) + Property("hexactpos", "1") +
                   Property("vexactpos", "1") + Property("hexactsize", "1") +
                   Property("vexactsize", "1") + properties + "</widget>");
    const WidgetSourcePtr source = manager_.ReadLayout(text, nullptr);
    if (source == nullptr) return nullptr;
    return manager_.CreateWidgets(*source, nullptr);
  }

  // The colour goes into the context, not the widget, as a parent would pass it down. Texts
  // recorded by the back end add up over draws, so a test that draws again clears backEnd_.texts
  // first.
  void DrawWidget(Widget& widget, uint32_t color = 0xFF336699) {
    WidgetDrawContext context(&renderInterface_, &batch_);
    context.color = color;
    context.clip = {0, 0, 1280, 720};
    widget.Draw(&context);
  }

  WidgetQuadBatch batch_;
};

TEST_F(TextWidgetTest, LayoutsAlignAndScaleTheText) {
  // The widget is 200 wide at (100, 50) and "ab" is 20 wide. Centred: 100 + 180 / 2 is 190 and 50
  // + (60 - 20) / 2 is 70; right: 300 - 20 is 280. Without "exact text" the font grows by 40 / 20
  // = 2, and the offset 3 1 with it, giving 106 and 52. Offsets are cut towards zero: -1.5 becomes
  // -1, so y is 49.
  const struct {
    const char* name;
    std::string properties;
    float height;
    std::array<float, 2> corner;
    float glyphHeight;
  } cases[] = {
      {"left top, scaled to the height", "", 40, {100, 50}, 40},
      {"exact", Property("exact text", "1"), 40, {100, 50}, 20},
      {"centred both ways",
       Property("exact text", "1") + Property("text halign", "center") +
           Property("text valign", "center"),
       60,
       {190, 70},
       20},
      {"right", Property("exact text", "1") + Property("text halign", "right"), 40, {280, 50}, 20},
      {"offset truncated",
       Property("exact text", "1") + Property("text offset", "2.9 -1.5"),
       40,
       {102, 49},
       20},
      {"offset scaled", Property("text offset", "3 1"), 40, {106, 52}, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    backEnd_.texts.clear();
    Widget* const widget = Load("TextWidget", Property("text", "ab") + c.properties, c.height);
    ASSERT_NE(widget, nullptr);
    DrawWidget(*widget);
    const auto corners = backEnd_.GlyphCorners();
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0], c.corner);
    // The first two vertices of a glyph are its lower and upper corner on one side, so their
    // distance is the drawn height.
    EXPECT_EQ(backEnd_.texts[0][0].y - backEnd_.texts[0][1].y, c.glyphHeight);
    widget->Destroy();
  }
}

TEST_F(TextWidgetTest, RightAlignmentWinsOverCentring) {
  // The widget is as high as the font, so no scaling comes in. Right alignment gives 200 - 20 =
  // 180 where centring would give 90.
  auto* const text = Make<TextWidget>({0, 0, 200, 20}, NOWRAP | CENTER | RALIGN);
  text->SetText("ab");
  DrawWidget(*text);
  ASSERT_EQ(backEnd_.GlyphCount(), 2u);
  EXPECT_EQ(backEnd_.GlyphCorners()[0][0], 180.0f);
}

TEST_F(TextWidgetTest, TextIsDrawnInTheWidgetsColourNotItsTextColour) {
  Widget* const widget =
      Load("TextWidget", Property("text", "a") + Property("text color", "1 0 0 1"));
  ASSERT_NE(widget, nullptr);
  // The layout asks for red and the context for green; the context's colour must be the one that
  // reaches the back end.
  DrawWidget(*widget, 0xFF00FF00);
  ASSERT_FALSE(backEnd_.texts.empty());
  EXPECT_EQ(backEnd_.texts[0][0].color, 0xFF00FF00u);
}

TEST_F(TextWidgetTest, AFontFromTheLayoutOrTheStyleReplacesTheDefault) {
  const std::string face = TestFilePath("styled");
  WriteTestFont("styled16", FixedFont(8, 16));
  WriteTestText("styled.xml", widget_font_writer::FaceXml({16}));
  const std::string styles = WriteTestText(
      "text.styles", "<Styles><Widget Name=\"TextWidget\"><Style Name=\"plain\" Font=\"" + face +
                         "\"/></Widget></Styles>");
  // The styles are loaded before the widgets are created, because the style is looked up by name
  // while the layout is applied.
  manager_.LoadStyles(styles.c_str());
  Widget* const byStyle = Load("TextWidget", Property("style", "plain"));
  Widget* const byFont = Load("TextWidget", Property("font", face));
  Widget* const plain = Load("TextWidget", "");
  for (Widget* widget : {byStyle, byFont}) {
    ASSERT_NE(widget, nullptr);
    auto* const text = static_cast<TextWidget*>(widget);
    ASSERT_NE(text->GetFontGenerator(), nullptr);
    // The styled font is 16 high and the default 20, so the line height tells which one the widget
    // really uses.
    EXPECT_EQ(text->GetRenderFont()->LineHeight(), 16);
  }
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(static_cast<TextWidget*>(plain)->GetRenderFont(), manager_.GetDefaultFont().Get());
}

TEST_F(TextWidgetTest, SettersLocaliseStoreExactlyAndRefuseHugeTexts) {
  auto* const text = Make<TextWidget>({0, 0, 200, 20});
  // An empty text lays out nothing and returns 0, and the text mode stays 0 although kTextModeWrap
  // was passed.
  EXPECT_EQ(text->SetTextAndLayout("", kTextModeWrap, nullptr), 0);
  EXPECT_EQ(text->GetTextMode(), 0);
  // The argument list ends with a null pointer. The formatted setter puts the first argument in
  // place of %1; SetTextExact below keeps "%1" as written and only decodes the UTF-8.
  const char* const arguments[] = {"world", nullptr};
  EXPECT_EQ(text->SetTextFormatted("hello %1", arguments), 1);
  EXPECT_EQ(text->GetText(), u"hello world");
  EXPECT_EQ(text->SetTextExact("%1 \xc3\xa9"), 1);
  EXPECT_EQ(text->GetText(), u"%1 \u00e9");
  // This is 65537 characters. It must be refused whole: the result is 0, an entry is logged and
  // the earlier text stays.
  const std::string huge((64u << 10) + 1, 'x');
  EXPECT_EQ(text->SetText(huge.c_str()), 0);
  EXPECT_EQ(text->GetText(), u"%1 \u00e9") << "the refused text leaves the old one";
  EXPECT_EQ(log_.Lines().back().level, 4u);
}

TEST_F(TextWidgetTest, NoTextOrNoFontDrawsNothing) {
  auto* const text = Make<TextWidget>({0, 0, 200, 20});
  DrawWidget(*text);
  text->SetText("a");
  text->SetRenderFont(nullptr);
  manager_.SetDefaultFont((TestFilePath("absent")).c_str());
  // The reset is repeated after the default font has been pointed at a file that does not exist,
  // so the widget has neither a font of its own nor a default to fall back on.
  text->SetRenderFont(nullptr);
  DrawWidget(*text);
  EXPECT_TRUE(backEnd_.texts.empty());
}

// ---- Multiline -------------------------------------------------------------------

class MultilineTest : public TextWidgetTest {
 protected:
  // The result of SetText is kept in result_ for the tests that check it. It is not a line count:
  // "one|two" fills two lines and gives 1.
  MultilineTextWidget* Wrapped(const char* text, float width) {
    auto* const widget = Make<MultilineTextWidget>({0, 0, width, 200});
    result_ = widget->SetText(text);
    return widget;
  }
  // Empty entries are left out because the list of lines does not shrink when a shorter text
  // follows. A comparison through this function therefore cannot see blank lines.
  static std::vector<std::u16string> Filled(const MultilineTextWidget& widget) {
    std::vector<std::u16string> lines;
    for (const std::u16string& line : widget.GetLines()) {
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  int32_t result_ = 0;
};

TEST_F(MultilineTest, WrappingBreaksAtBarsBlanksAndDashesAndHyphenatesLongWords) {
  using Lines = std::vector<std::u16string>;
  // Letters are 10 wide and the dash 4. In 50, "pre-war" (64) breaks before its dash. Four letters
  // and a dash take 44 and five would take 54, so a long word is cut after four, and its last
  // piece gets a dash too. After "aa " the blank uses 10, leaving room for "abc-" only. In 12 a
  // letter and a dash (14) do not fit, so the text is cut to "a"; in 9 nothing fits.
  const struct {
    const char* text;
    float width;
    Lines lines;
    int32_t result;
  } cases[] = {
      {"one|two", 100, {u"one", u"two"}, 1},
      {"one|", 100, {u"one"}, 1},
      {"aaaa bbbb cccc", 100, {u"aaaa bbbb", u"cccc"}, 1},
      {"  aa  |bb  ", 100, {u"aa", u"bb"}, 1},
      {"pre-war", 50, {u"pre", u"-war"}, 1},
      {"abcdefghijkl", 50, {u"abcd-", u"efgh-", u"ijkl-"}, 3},
      // The blank before a hyphenated word counts in its first piece.
      {"aa abcdefghijkl", 50, {u"aa", u"abc-", u"defg-", u"hijk-", u"l-"}, 5},
      // Not even one character and the dash fit: the rest cut at the width.
      {"abc def", 12, {u"a"}, 1},
      {"abc", 9, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MultilineTextWidget* const widget = Wrapped(c.text, c.width);
    EXPECT_EQ(Filled(*widget), c.lines);
    EXPECT_EQ(result_, c.result);
    widget->Destroy();
  }
}

// Glyphs 3 to 9 pixels wide with the bearings given, optionally with one
// kerning pair of codes no text holds: the same spacing, measured the
// general way.
FontFileData SpreadFont(bool bearings, bool kerned) {
  FontFileData data;
  data.version = 3;
  data.codeMap.assign(128, kFontNoGlyph);
  for (uint16_t code = 32; code < 128; ++code) {
    // The index is taken before the glyph is added, so it is the place the next push_back fills.
    // Swapping the two would map each code to the glyph after its own.
    data.codeMap[code] = static_cast<uint16_t>(data.glyphs.size());
    data.glyphs.push_back({0, 0, static_cast<uint16_t>(3 + code % 7), 20,
                           static_cast<int16_t>(bearings ? code % 4 : 0),
                           static_cast<int16_t>(code % 2)});
  }
  // The pair is code 127 followed by 127, which the random texts never contain. Its presence alone
  // sets the font apart; no spacing changes.
  if (kerned) data.kerning.push_back({0x7Fu << 16 | 0x7Fu, 3});
  return data;
}

TEST_F(MultilineTest, PlainFontsWrapAsTheGeneralMeasuringDoes) {
  // Random words, bars, dashes and colons, some words too long for a line,
  // in widths whole and fractional: a font without kerning lays out what
  // its kerned twin does.
  std::mt19937 random(144);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // A plain array of characters without a terminator, so sizeof is the number of entries. The
  // blank appears three times to make up half of all separators.
  const char separators[] = {' ', ' ', ' ', '-', ':', '|'};
  for (const bool bearings : {false, true}) {
    for (const float scale : {1.0f, 1.37f}) {
      const RenderFontRef plain = RenderFontRef::Adopt(new IRenderFont(
          "plain.fnt", &manager_, {}, 256, 256, SpreadFont(bearings, false), scale));
      const RenderFontRef kerned = RenderFontRef::Adopt(new IRenderFont(
          "kerned.fnt", &manager_, {}, 256, 256, SpreadFont(bearings, true), scale));
      for (int trial = 0; trial < 60; ++trial) {
        std::string text;
        const int words = 1 + static_cast<int>(random() % 80);
        for (int word = 0; word < words; ++word) {
          // Every seventh text may have words of up to 30 letters, which are likely to need
          // hyphenation; the others stop at 9.
          const int length = trial % 7 == 0 ? 1 + static_cast<int>(random() % 30)
                                            : 1 + static_cast<int>(random() % 9);
          for (int i = 0; i < length; ++i) text += letters[random() % letters.size()];
          text += separators[random() % sizeof separators];
        }
        // Whole widths run from 20 to 319, the others from 12.5 to 312.4 in steps of a tenth, so
        // that rounding at the edge of a line is tested too.
        const float width = trial % 3 == 0 ? 20.0f + static_cast<float>(random() % 300)
                                           : 12.5f + static_cast<float>(random() % 3000) / 10.0f;
        auto* const fast = Make<MultilineTextWidget>({0, 0, width, 200});
        auto* const general = Make<MultilineTextWidget>({0, 0, width, 200});
        fast->SetRenderFont(plain.Get());
        general->SetRenderFont(kerned.Get());
        // Both the return value and the lines have to agree. The generator has a fixed seed, so a
        // failure comes back on each run, and the message gives the text and width to replay.
        EXPECT_EQ(fast->SetText(text.c_str()), general->SetText(text.c_str()))
            << text << " in " << width;
        EXPECT_EQ(fast->GetLines(), general->GetLines()) << text << " in " << width;
        fast->Destroy();
        general->Destroy();
      }
    }
  }
}

TEST_F(MultilineTest, WithoutWrappingTheWholeTextIsOneLine) {
  auto* const widget = Make<MultilineTextWidget>({0, 0, 30, 200});
  // Without the wrap mode neither the bar nor the width of 30 breaks the line, and the bar stays
  // in the text as a character.
  EXPECT_EQ(widget->SetTextAndLayout("one|two three", kTextModeRebuild, nullptr), 1);
  EXPECT_EQ(Filled(*widget), std::vector<std::u16string>{u"one|two three"});
}

TEST_F(MultilineTest, AtMost64LinesAreKept) {
  std::string text;
  // One hundred short words, each ended by a bar. The lines from w0 to w63 are kept and the
  // remaining 36 are dropped.
  for (int word = 0; word < 100; ++word) text += "w" + std::to_string(word) + "|";
  MultilineTextWidget* const widget = Wrapped(text.c_str(), 100);
  EXPECT_EQ(result_, 64);
  ASSERT_EQ(widget->GetLines().size(), 64u);
  EXPECT_EQ(widget->GetLines().back(), u"w63");
}

TEST_F(MultilineTest, NarrowGlyphsNeverMakeALineLongerThan1023Characters) {
  // Glyphs of width 0 never reach the edge, so only the limit on characters can end a line: 1022
  // letters and a dash make 1023. The other 978 letters and their dash form the second line.
  const std::string path = WriteTestFont("zero_width", FixedFont(0, 20));
  auto* const widget = Make<MultilineTextWidget>({0, 0, 100, 200});
  widget->SetRenderFont(manager_.LoadFont(path.c_str(), 0.0f).Get());
  const std::string text(2000, 'a');
  widget->SetText(text.c_str());
  const auto lines = Filled(*widget);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 1023u);
  EXPECT_EQ(lines[0].back(), u'-');
  EXPECT_EQ(lines[1].size(), 2000u - 1022u + 1) << "the last piece ends with a dash too";
}

TEST_F(MultilineTest, AShorterTextLeavesNoOldLine) {
  MultilineTextWidget* const widget = Wrapped("a|b|c|d", 100);
  // The lines left over from "a|b|c|d" are emptied, not removed, so code reading GetLines must
  // expect empty entries at the end.
  widget->SetText("x");
  EXPECT_EQ(Filled(*widget), std::vector<std::u16string>{u"x"});
  EXPECT_EQ(widget->GetLines().size(), 4u) << "the list keeps its length";
  widget->ClearText();
  EXPECT_TRUE(Filled(*widget).empty());
}

TEST_F(MultilineTest, LinesAreDrawnOneBelowTheOtherAndCentredVertically) {
  auto* const widget = Make<MultilineTextWidget>({10, 20, 100, 200});
  widget->SetText("one|two");
  DrawWidget(*widget);
  auto corners = backEnd_.GlyphCorners();
  ASSERT_EQ(corners.size(), 6u);
  EXPECT_EQ(corners[0], (std::array<float, 2>{10, 20}));
  EXPECT_EQ(corners[3], (std::array<float, 2>{10, 42})) << "line height 20 and spacing 2";
  backEnd_.texts.clear();
  // The leading bars hold no text and take up no height: the block is two lines of 22, so it
  // starts at 20 + (200 - 44) / 2 = 98 and "d" follows at 120.
  widget->SetText("||c|d");
  widget->SetFlags(VCENTER);
  DrawWidget(*widget);
  corners = backEnd_.GlyphCorners();
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners[0][1], 20.0f + (200.0f - 2 * 22.0f) / 2);
  EXPECT_EQ(corners[1][1], corners[0][1] + 22.0f);
}

TEST_F(MultilineTest, ALayoutChoosesWrappingAndTheLineCount) {
  Widget* const widget = Load(
      "MultilineTextWidget",
      Property("text", "aaaa bbbb cccc|dd") + Property("wrap", "0") + Property("lines", "4"), 80);
  ASSERT_NE(widget, nullptr);
  auto* const multiline = static_cast<MultilineTextWidget*>(widget);
  EXPECT_EQ(multiline->GetLineCount(), 4);
  EXPECT_EQ(multiline->GetLines()[0], u"aaaa bbbb cccc|dd");
  // A setter always wraps.
  multiline->SetText("aaaa bbbb cccc|dd");
  // At 200 wide "aaaa bbbb cccc" (140) fits, so the only break is at the bar. The layout's "wrap"
  // of 0 held for the text loaded with it, not for this later call.
  EXPECT_EQ(Filled(*multiline), (std::vector<std::u16string>{u"aaaa bbbb cccc", u"dd"}));
}

}  // namespace
}  // namespace zrn
