// The rich text widget over a 10 x 20 font in a widget 100 pixels wide:
// segments, wrapping, mark-up tags with their colours and images, centring,
// the visible range and content offset, and what is drawn.

#include "widgets/rich_text_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"

namespace zrn {
namespace {

// A text segment reduced to what the layout decides, so that whole lists can be compared at once.
// Positions are compared exactly, which works because the font's sizes give whole numbers.
struct Placed {
  std::u16string text;
  int32_t line;
  float x, y;
  bool operator==(const Placed&) const = default;
};

class RichTextTest : public FontTestBase {
 protected:
  void SetUp() override { ASSERT_TRUE(UseFixedDefaultFont()); }
  // The colour 0xFF112233 is what text outside a colour tag is expected to carry. The flags are
  // added at creation, before SetText lays the text out, so CENTER already applies to the first
  // layout.
  RichTextWidget* Make(const char* text, uint32_t flags = 0) {
    Widget* const widget =
        manager_.CreateWidget(&RichTextWidget::kTypeInfo, nullptr, {0, 0, 100, 50},
                              VISIBLE | EXACTPOS | EXACTSIZE | flags, 0xFF112233, 0);
    auto* const rich = static_cast<RichTextWidget*>(widget);
    rich->SetText(text);
    return rich;
  }
  static std::vector<Placed> Texts(const RichTextWidget& rich) {
    std::vector<Placed> placed;
    for (const auto& segment : rich.TextSegments()) {
      placed.push_back({segment.text, segment.lineId, segment.x, segment.y});
    }
    return placed;
  }
  // Call this before making a widget whose text names these images: a missing image is logged and
  // yields no segment. "big" is four line heights tall and "small" is lower than a line, so one
  // has to be shrunk and the other not.
  void LoadIcons() {
    const std::string atlas = TestFilePath("rich_icons.edds");
    WriteTestBytes(atlas, widget_font_writer::WriteAtlas(256, 256));
    const std::string set = WriteTestText(
        "rich.imageset", "<ImageSet Name=\"icons\" Imagefile=\"" + atlas +
                             "\"><Image Name=\"big\" XPos=\"0\" YPos=\"0\" Width=\"40\" "
                             "Height=\"80\"/><Image Name=\"small\" XPos=\"64\" YPos=\"0\" "
                             "Width=\"8\" Height=\"8\"/></ImageSet>");
    ASSERT_TRUE(manager_.LoadImageSet(set.c_str(), false));
  }
};

TEST_F(RichTextTest, WordsFormRunsThatWrapAtTheWidth) {
  // Each character is 10 wide and a line advances 22. "aaaa bbbb " with its trailing blank fills
  // exactly 100 and stays on one line. A word of 120 is not split but gets its own line. A bar at
  // the end opens no further line. An unclosed or unknown tag gives no segment, though the text
  // still counts as one line.
  const struct {
    const char* text;
    std::vector<Placed> segments;
    int32_t lines;
  } cases[] = {
      {"ab cd", {{u"ab cd", 0, 0, 0}}, 1},
      {"aaaa bbbb cccc", {{u"aaaa bbbb ", 0, 0, 0}, {u"cccc", 1, 0, 22}}, 2},
      {"ab abcdefghijkl cd",
       {{u"ab ", 0, 0, 0}, {u"abcdefghijkl ", 1, 0, 22}, {u"cd", 2, 0, 44}},
       3},
      {"ab|cd", {{u"ab", 0, 0, 0}, {u"cd", 1, 0, 22}}, 2},
      {"ab|", {{u"ab", 0, 0, 0}}, 1},
      {"a", {{u"a", 0, 0, 0}}, 1},
      {"a|b", {{u"a", 0, 0, 0}, {u"b", 1, 0, 22}}, 2},
      {"{text value='hi'} there", {{u"hi", 0, 0, 0}, {u" there", 0, 20, 0}}, 1},
      {"{text value='x'", {}, 1},
      {"{}{nothing at='all'}", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RichTextWidget* const rich = Make(c.text);
    EXPECT_EQ(Texts(*rich), c.segments);
    EXPECT_EQ(rich->GetLineTotal(), c.lines);
    rich->Destroy();
  }
}

TEST_F(RichTextTest, TagsReadNamesAndQuotedValuesWithinTheirCaps) {
  // Characters between the equals sign and the quote, such as the x before '1,2', are skipped. An
  // empty value reads as absent: Find returns null for it.
  const RichTextTag tag =
      ParseRichTextTag("  text value=\"first\" value= 'second' color=x'1,2' empty='' ='v'");
  EXPECT_EQ(tag.name, "text");
  ASSERT_NE(tag.Find("value"), nullptr);
  EXPECT_EQ(*tag.Find("value"), "second") << "the last occurrence wins";
  EXPECT_EQ(*tag.Find("color"), "1,2");
  EXPECT_EQ(tag.Find("empty"), nullptr);
  EXPECT_EQ(tag.attributes.size(), 3u);
  // Overlong parts are cut, not refused: the name from 100 to 63 characters, the value from 300 to
  // 255. The attribute after the cut name is still found.
  const RichTextTag capped =
      ParseRichTextTag(std::string(100, 'n') + " v='" + std::string(300, 'x') + "'");
  EXPECT_EQ(capped.name.size(), 63u);
  EXPECT_EQ(capped.Find("v")->size(), 255u);
  // Parts are written red, green, blue, alpha but packed with alpha on top, so "1,2,3,4" becomes
  // 0x04010203. Values are held to 0 to 255 and missing ones are 255: "900,-5" gives red 255,
  // green 0, blue 255 and alpha 255.
  EXPECT_EQ(ParseRichTextColor("255,0,0"), 0xFFFF0000u) << "a missing alpha stays 255";
  EXPECT_EQ(ParseRichTextColor("1,2,3,4"), 0x04010203u);
  EXPECT_EQ(ParseRichTextColor("900,-5"), 0xFFFF00FFu);
}

TEST_F(RichTextTest, TextTagsKeepTheirColourAndDrawWithTheWidgetsAlpha) {
  RichTextWidget* const rich = Make("{text value='hi' color='255,0,0'} ok");
  ASSERT_EQ(rich->TextSegments().size(), 2u);
  EXPECT_EQ(rich->TextSegments()[0].color, 0xFFFF0000u);
  EXPECT_EQ(rich->TextSegments()[1].color, 0xFF112233u);
  WidgetQuadBatch batch;
  WidgetDrawContext context(&renderInterface_, &batch);
  // Only the alpha of this colour shows in the result: the tag's 0xFFFF0000 is drawn as
  // 0x80FF0000.
  context.color = 0x80FFFFFF;
  rich->Draw(&context);
  ASSERT_EQ(backEnd_.texts.size(), 2u);
  EXPECT_EQ(backEnd_.texts[0][0].color, 0x80FF0000u);
}

TEST_F(RichTextTest, ImagesAreScaledToTheLineAndReportedWhenMissing) {
  LoadIcons();
  RichTextWidget* const rich = Make(
      "a{image id='set:icons image:big'}{image id='set:icons image:small'}"
      "{image id='icons'}{image id='set:icons image:none'}");
  ASSERT_EQ(rich->ImageSegments().size(), 2u);
  // The 40 x 80 image is scaled by 20/80 to the line's height and becomes 10 x 20, placed after
  // the 10 of "a". It is centred on the full advance of 22, so its top is at 1. The 8 x 8 image is
  // not enlarged and follows at 20.
  const auto& big = rich->ImageSegments()[0];
  EXPECT_EQ(big.height, 20.0f);
  EXPECT_EQ(big.width, 10.0f);
  EXPECT_EQ(big.x, 10.0f);
  EXPECT_EQ(big.y, 22.0f / 2 - 10.0f);
  const auto& small = rich->ImageSegments()[1];
  EXPECT_EQ(small.width, 8.0f);
  EXPECT_EQ(small.x, 20.0f);
  std::vector<std::string> lines;
  // The two images that cannot be found leave no segment, only log lines: an id without a set
  // gives one line, a missing name within a known set gives two.
  for (const auto& line : log_.Lines()) lines.push_back(line.text);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ImageWidget::LoadImageFile can't load 'icons'",
                       "ImageWidget::LoadImageFile can't set image 'set:icons image:none'",
                       "ImageWidget::LoadImageFile can't load 'set:icons image:none'"}));
  EXPECT_EQ(log_.Lines()[0].level, 4u);
  EXPECT_EQ(log_.Lines()[0].channel, 64u);
}

TEST_F(RichTextTest, CentringShiftsEveryLine) {
  // Each line is centred by its own width: (100 - 20) / 2 is 40 for "ab" and (100 - 40) / 2 is 30
  // for "abcd".
  RichTextWidget* const rich = Make("ab|abcd", CENTER);
  const auto placed = Texts(*rich);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].x, 40.0f);
  EXPECT_EQ(placed[1].x, 30.0f);
}

TEST_F(RichTextTest, TheContentOffsetSnapsToALineAndScrollsImagesWithTheText) {
  LoadIcons();
  RichTextWidget* const rich = Make("a|b|c|d|{image id='set:icons image:small'}");
  // The image is on the fifth line, which starts at 88. Centred there it spans 95 to 103, and the
  // content ends at its bottom edge, not at the end of the line at 110.
  EXPECT_EQ(rich->GetContentHeight(), 4 * 22.0f + 11.0f - 4.0f + 8.0f);
  // The widget is 50 high: "d" at 66 lies beyond it.
  EXPECT_EQ(rich->VisibleRange()[1], 3u);
  rich->SetContentOffset(30, true);
  // 30 falls in "b" (22 to 42): snapped to its bottom, which meets "c" (44)
  // across the spacing, so the offset comes to rest at the top of "c".
  EXPECT_EQ(rich->GetContentOffset(), 44.0f);
  // The range has an exclusive end and counts text segments only: from 44 to 94 it holds "c" and
  // "d", indices 2 and 3.
  EXPECT_EQ(rich->VisibleRange()[0], 2u);
  EXPECT_EQ(rich->VisibleRange()[1], 4u);
  rich->SetContentOffset(60, false);
  EXPECT_EQ(rich->GetContentOffset(), 60.0f);
  WidgetQuadBatch batch;
  WidgetDrawContext context(&renderInterface_, &batch);
  rich->Draw(&context);
  ASSERT_FALSE(backEnd_.quads.empty());
  const auto& strip = backEnd_.quads.back();
  ASSERT_EQ(strip.vertices.size(), 4u);
  // The image at 95 is moved up by the same 60 as the text and lands at 35. "c" starts at 44 and
  // so at -16, still drawn because its lower part reaches into the widget.
  EXPECT_EQ(strip.vertices[0].y, 4 * 22.0f + 11.0f - 4.0f - 60.0f);
  EXPECT_EQ(backEnd_.GlyphCorners().front()[1], 44.0f - 60.0f);
}

TEST_F(RichTextTest, AnOffsetWiderThanTheRoomEnds) {
  auto* const rich = Make("");
  rich->SetTextOffset(60, 0);
  rich->SetText("a b  c");
  // Every word overflows and takes a line of its own; the second blank too.
  EXPECT_EQ(rich->TextSegments().size(), 4u);
  EXPECT_EQ(rich->TextSegments().back().text, u"c");
  rich->SetTextOffset(100, 0);
  // The offset takes the whole width of 100. The four segments of the previous text must go too,
  // even though the new layout yields nothing.
  EXPECT_EQ(rich->SetText("a b"), 0) << "no room: nothing laid out";
  EXPECT_TRUE(rich->TextSegments().empty());
}

// Returning true asks for the tag to be looked at again, false leaves it as it is. "bold" becomes
// a tag the widget knows; "loop" claims a change without making one and would repeat for ever
// without a limit.
class Rewriter : public RichTextTagHandler {
 public:
  bool HandleTag(RichTextTag& tag) override {
    ++calls;
    if (tag.name == "loop") return true;
    if (tag.name != "bold") return false;
    tag.name = "text";
    return true;
  }
  int calls = 0;
};

TEST_F(RichTextTest, AHandlerRewritesTagsAndALoopingOneIsCut) {
  RichTextWidget* const rich = Make("");
  Rewriter handler;
  rich->SetTagHandler(&handler);
  rich->SetText("{bold value='b'}{loop}");
  ASSERT_EQ(rich->TextSegments().size(), 1u);
  EXPECT_EQ(rich->TextSegments()[0].text, u"b");
  // One call is for "bold", which is settled once renamed, and the rest are for "loop", which is
  // given up after kMaxTagRetries and adds no segment.
  EXPECT_EQ(handler.calls, 1 + RichTextWidget::kMaxTagRetries);
}

}  // namespace
}  // namespace zrn
