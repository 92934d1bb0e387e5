// The text listbox and the listbox base under it, made from layouts of the
// project's writer: columns from the layout, rows added, read and removed,
// selection by pointer, controller and wheel, the first visible row kept
// in step with the selection and the scroll bar, and the rows drawn.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/text_listbox_widget.h"

namespace zrn {
namespace {

// Turns a description into layout, image set or style text. It returns a value, so it cannot use
// ASSERT, which needs a void function; when writing fails the test is marked as failed and
// continues with whatever text there is.
std::string ListLayoutText(const std::string& description) {
  std::string out;
  std::string error;
  EXPECT_TRUE(widget_writer::Write(description, out, error)) << error;
  return out;
}

// Every item-selected event as "row column old-row old-column".
class SelectionRecorder : public WidgetEventHandler {
 public:
  bool OnItemSelected(const WidgetEventItemSelected& event) override {
    // Selecting row 1 after row 0, both in column 0, is recorded as "1 0 0 0"; -1 stands for no
    // row.
    seen.push_back(std::to_string(event.row) + " " + std::to_string(event.column) + " " +
                   std::to_string(event.oldRow) + " " + std::to_string(event.oldColumn));
    // Reports the event as not handled, so recording it does not claim it.
    return false;
  }
  std::vector<std::string> seen;
};

// A list at (0, 0), 200 x 66 in pixels, without style; the default font's
// 20 px lines make rows of 22 px, three of them in view.
class TextListboxTest : public FontTestBase {
 protected:
  void SetUp() override {
    // The expected positions below rest on this font's line height, so it is set before any list
    // is made.
    ASSERT_TRUE(UseFixedDefaultFont());
    workspace_ = manager_.CreateWorkspace();
  }
  // Extra properties follow the fixed ones, so a repeated property such as size replaces the value
  // given here. Each must be a full line with four blanks in front and a line feed at its end. The
  // result is null when reading or creating fails, which callers assert against.
  TextListboxWidget* Load(const std::string& properties = "") {
    const std::string layout = ListLayoutText(
        "layout\n  widget TextListboxWidget list\n    property size 200 66\n"
        "    property hexactpos 1\n    property vexactpos 1\n"
        "    property hexactsize 1\n    property vexactsize 1\n" +
        properties);
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    EXPECT_NE(source, nullptr);
    if (source == nullptr) return nullptr;
    Widget* const list = manager_.CreateWidgets(*source, nullptr);
    if (list == nullptr) return nullptr;
    workspace_->AddChild(list, true);
    // Set after creation, so the recorder hears nothing of what happens while the widgets are
    // made.
    list->SetHandler(&selections_);
    auto* const text = static_cast<TextListboxWidget*>(list);
    // Called by hand, since most tests here run no frames before they look at the list.
    text->OnUpdate();
    return text;
  }
  // Appends rows with text in column 0. Up to ten rows, the names "row0" to "row9" have four
  // characters each, which the drawing test relies on when it steps through the glyphs.
  static void Fill(TextListboxWidget& list, int32_t rows) {
    for (int32_t n = 0; n < rows; ++n)
      list.AddItem(("row" + std::to_string(n)).c_str(), nullptr, 0, -1);
  }
  // A press of a controller control, sent through the event chain or to
  // the list's own handling.
  static bool Control(TextListboxWidget& list, int32_t control, bool send = false) {
    // The tests use 5 for up and 6 for down.
    WidgetEventController event(&list);
    event.control = control;
    event.value = 1;
    // The direct call gives the list's own answer, which shows whether it took the press or left
    // it for navigation; the other way runs the whole chain.
    return send ? list.SendEvent(event) : list.OnController(event);
  }

  Widget* workspace_ = nullptr;
  SelectionRecorder selections_;
};

TEST_F(TextListboxTest, TheColumnTextGivesTitlesAndWidths) {
  // Titles and widths alternate in the text. A width that is no number ("abc") or is negative
  // ("-5") becomes 0. The last column has width 0 whatever the text says: neither the 200 of the
  // first case nor the 30 of the last is kept.
  const struct {
    const char* colums;
    std::vector<std::u16string> titles;
    std::vector<float> widths;
  } cases[] = {
      {"Title1;100;Title2;200", {u"Title1", u"Title2"}, {100, 0}},
      {"Solo", {u"Solo"}, {0}},
      // A pass after the last separator makes one more, untitled column.
      {"Name;abc;Ping;-5;", {u"Name", u"Ping", u""}, {0, 0, 0}},
      {"A;30", {u"A"}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colums);
    TextListboxWidget* const list = Load(std::string("    property colums \"") + c.colums + "\"\n");
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> titles;
    std::vector<float> widths;
    for (const ListColumn& column : list->Columns()) {
      titles.push_back(column.title);
      widths.push_back(column.width);
    }
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(widths, c.widths);
    // Removes the list before the next case adds its own to the same workspace.
    list->Destroy();
  }
  TextListboxWidget* const plain = Load();
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->Columns().size(), 1u) << "no column text keeps the one untitled column";
  EXPECT_TRUE(plain->Columns()[0].title.empty());
}

TEST_F(TextListboxTest, RowsAreInsertedReadAndRemovedByIndex) {
  TextListboxWidget* const list = Load("    property colums \"A;50;B;50\"\n");
  ASSERT_NE(list, nullptr);
  Fill(*list, 3);
  // The two kinds of call answer differently, so a caller cannot treat the result as an index
  // without knowing which it made. After three rows the append returns 3, the new row's index; the
  // insertion at 0 then returns 5, the new total.
  EXPECT_EQ(list->AddItem("last", nullptr, 0, -1), 3) << "appended with -1: its index";
  EXPECT_EQ(list->AddItem("first", nullptr, 1, 0), 5) << "inserted: the row count";
  EXPECT_EQ(list->GetItem(0, 1), "first");
  // The inserted row has text in column 1 alone, so its slot in column 0 exists but holds nothing
  // yet. The steps below depend on that to have a new cell made there.
  EXPECT_EQ(list->GetItem(0, 0), "") << "the other slot is empty";
  EXPECT_EQ(list->GetItem(1, 0), "row0");
  // Has to come before the SetItem below, because a cell takes the list's text colour when it is
  // made.
  list->SetTextColor(0xFF112233u);
  list->SetItem(0, "made", nullptr, 0);
  ASSERT_NE(list->Cell(0, 0), nullptr);
  EXPECT_EQ(list->Cell(0, 0)->color, 0xFF112233u) << "a new cell takes the text colour";
  list->SetItemColor(0, 0, 0xFF00FF00u);
  // The slot is filled by now, so this replaces the text within the existing cell and its own
  // colour survives.
  list->SetItem(0, "again", nullptr, 0);
  EXPECT_EQ(list->Cell(0, 0)->color, 0xFF00FF00u) << "a replaced text keeps its cell's colour";
  EXPECT_EQ(list->GetItem(0, 0), "again");
  // Holds characters of two and three UTF-8 bytes, so handling the text byte by byte as single
  // characters would not give the same string back.
  const char* const accented = "\xC3\xA9t\xC3\xA9 \xE4\xB8\x96";
  list->AddItem(accented, nullptr, 0, -1);
  EXPECT_EQ(list->GetItem(5, 0), accented) << "texts read back as they were given";
  // Rows and slots that do not exist change nothing and read as empty.
  for (const auto& [row, column] : {std::pair{-1, 0}, {6, 0}, {0, 2}, {0, -1}}) {
    // Six rows and two columns exist at this point, which makes row 6 and column 2 the first ones
    // past the end; -1 tests the other side.
    list->SetItem(row, "x", nullptr, column);
    list->SetItemColor(row, column, 0);
    EXPECT_EQ(list->GetItem(row, column), "");
    EXPECT_EQ(list->GetItemData(row, column), nullptr);
  }
  // A column that does not exist refuses the whole row: the result is -1, and the count further
  // down is still 6.
  EXPECT_EQ(list->AddItem("far", nullptr, 0, 40), -1);
  list->RemoveRow(99);
  EXPECT_EQ(list->GetNumItems(), 6);
  list->RemoveRow(0);
  EXPECT_EQ(list->GetItem(0, 0), "row0") << "later rows move up";
  EXPECT_EQ(list->GetNumItems(), 5);
  // Rows made before the column count changed keep their slots.
  list->SetNumColumns(3);
  list->AddItem("wide", nullptr, 2, -1);
  // Five rows were left after the removal, so the appended one has index 5. It was made after the
  // change to three columns and therefore has a slot 2.
  EXPECT_EQ(list->GetItem(5, 2), "wide");
  list->SetItem(0, "x", nullptr, 2);
  EXPECT_EQ(list->GetItem(0, 2), "") << "an old row has two slots";
  // Selects a row first, so that the -1 after clearing shows the selection being reset and not
  // merely never made.
  list->SelectRow(2, 0);
  list->ClearItems();
  EXPECT_EQ(list->GetNumItems(), 0);
  EXPECT_EQ(list->GetSelectedRow(), -1);
  EXPECT_EQ(list->GetTopRow(), 0);
}

TEST_F(TextListboxTest, ThePointerSelectsTheRowUnderItAndAlwaysReportsIt) {
  TextListboxWidget* const list = Load();
  ASSERT_NE(list, nullptr);
  list->PressAt(0, 10, 30);
  EXPECT_EQ(selections_.seen, (std::vector<std::string>{"-1 0 -1 -1"}))
      << "an empty list selects no row, and says so";
  Fill(*list, 2);
  selections_.seen.clear();
  // The row is y / 22 rounded down, held to the last row: 5 gives 0 and 23 gives 1, while 60 would
  // give 2 but stops at 1 because there are two rows.
  const struct {
    float y;
    int32_t row;
  } cases[] = {{5, 0}, {23, 1}, {60, 1}, {0, 0}};
  for (const auto& c : cases) {
    list->PressAt(0, 10, c.y);
    EXPECT_EQ(list->GetSelectedRow(), c.row) << c.y;
  }
  // The rows hit are 0, 1, 1, 0. The third press changes nothing and is reported all the same,
  // which makes four events instead of three.
  EXPECT_EQ(selections_.seen.size(), 4u) << "a press on the selected row reports it again";
  EXPECT_EQ(selections_.seen[1], "1 0 0 0");
}

TEST_F(TextListboxTest, ControllerAndWheelStepTheSelectionAndStopAtTheEnds) {
  TextListboxWidget* const list = Load();
  ASSERT_NE(list, nullptr);
  Fill(*list, 3);
  EXPECT_TRUE(Control(*list, 6, true));
  EXPECT_EQ(list->GetSelectedRow(), 0) << "down without a selection selects the first row";
  // Sent straight to the list, because the answer matters here: false leaves the press to others,
  // and the selection stays on row 0.
  EXPECT_FALSE(Control(*list, 5)) << "up on the first row leaves the list to navigation";
  EXPECT_EQ(list->GetSelectedRow(), 0);
  WidgetEventMouseWheel down(list);
  // A negative wheel value steps down. Two steps lead from row 0 to row 2, the last of three, so
  // the next one has nowhere to go.
  down.wheel = -1;
  EXPECT_TRUE(list->OnMouseWheel(down));
  EXPECT_TRUE(list->OnMouseWheel(down));
  EXPECT_EQ(list->GetSelectedRow(), 2);
  EXPECT_FALSE(list->OnMouseWheel(down)) << "the last row stays";
  WidgetEventMouseWheel up(list);
  up.wheel = 1;
  EXPECT_TRUE(list->OnMouseWheel(up));
  EXPECT_EQ(list->GetSelectedRow(), 1);
  // Row 0 is still free above the selected row 1, so the refusal below comes from the list being
  // disabled and not from reaching an end.
  list->Enable(false);
  EXPECT_FALSE(list->OnMouseWheel(up));
}

TEST_F(TextListboxTest, TheFirstRowFollowsTheSelectionAndTheScrollBar) {
  TextListboxWidget* const list = Load();
  ASSERT_NE(list, nullptr);
  // Asserted first because the numbers below follow from it: 66 / 22 gives three rows in view, and
  // 10 - 3 leaves seven out of view.
  ASSERT_FLOAT_EQ(list->GetRowHeight(), 22.0f);
  Fill(*list, 10);
  EXPECT_FLOAT_EQ(list->GetThumbSize(), 0.3f) << "three of ten rows in view";
  list->EnsureVisible(5);
  // Scrolls down just far enough: 5 - 3 + 1 = 3, which shows rows 3 to 5.
  EXPECT_EQ(list->GetTopRow(), 3) << "row 5 becomes the last in view";
  EXPECT_FLOAT_EQ(list->GetScrollPos(), 3.0f / 7.0f);
  list->EnsureVisible(4);
  EXPECT_EQ(list->GetTopRow(), 3) << "in view already";
  list->EnsureVisible(1);
  // Going up, the row asked for becomes the first in view.
  EXPECT_EQ(list->GetTopRow(), 1);
  WidgetEventSliderChange half(list);
  half.position = 0.5f;
  list->SendEvent(half);
  // 0.5 * 7 = 3.5, which rounds to 4.
  EXPECT_EQ(list->GetTopRow(), 4) << "half of the seven rows out of view, halves away from zero";
  WidgetEventSliderChange end(list);
  end.position = 1.0f;
  list->SendEvent(end);
  EXPECT_EQ(list->GetTopRow(), 7);
  // Stepping down past the view scrolls it.
  list->SelectRow(7, 0);
  // From row 7 the presses lead to 8 and 9, and the third finds the last row. Rows 7 to 9 are
  // already in view, so the first row stays 7.
  Control(*list, 6);
  Control(*list, 6);
  Control(*list, 6);
  EXPECT_EQ(list->GetSelectedRow(), 9);
  EXPECT_EQ(list->GetTopRow(), 7);
  list->SelectRow(7, 0);
  // Row 6 lies just above the view, so the view moves up by one row with the selection.
  Control(*list, 5);
  EXPECT_EQ(list->GetTopRow(), 6);
}

TEST_F(TextListboxTest, AViewLowerThanARowStillScrollsToTheRowAsked) {
  // Replaces the height of 66 with 10, less than half a row, so that no whole row fits.
  TextListboxWidget* const list = Load("    property size 200 10\n");
  ASSERT_NE(list, nullptr);
  Fill(*list, 8);
  list->EnsureVisible(5);
  // The view has to count as one row here: 5 - 1 + 1 = 5. Counting zero whole rows would give 6
  // and scroll past the row asked for.
  EXPECT_EQ(list->GetTopRow(), 5);
  WidgetEventSliderChange end(list);
  end.position = 1.0f;
  list->SendEvent(end);
  // Likewise 8 rows less one in view gives 7.
  EXPECT_EQ(list->GetTopRow(), 7) << "never past the last row";
}

TEST_F(TextListboxTest, RowsAreDrawnFromTheFirstVisibleOneWhileTheyFit) {
  TextListboxWidget* const list = Load();
  ASSERT_NE(list, nullptr);
  Fill(*list, 5);
  // Row 3 is the second one drawn when the view starts at row 2, hence index 1 in the colours
  // checked below.
  list->SetItemColor(3, 0, 0xFF0000FFu);
  list->SetTopRow(2);
  const auto draw = [&] {
    WidgetQuadBatch batch;
    WidgetDrawContext context(&renderInterface_, &batch);
    context.clip = {0, 0, 1280, 720};
    // Forgets the previous draw, so the checks after the second call see its texts alone.
    backEnd_.texts.clear();
    list->Draw(&context);
  };
  draw();
  // Rows 2, 3 and 4 in view, each 22 px below the last, one pixel down.
  std::vector<float> tops;
  std::vector<uint32_t> colors;
  for (const auto& text : backEnd_.texts) {
    // A glyph takes six vertices and a row has four glyphs, so a step of 24 lands on the first
    // glyph of each row. This works whether the rows arrive as one text or as several.
    for (size_t at = 0; at + 6 <= text.size(); at += 6 * 4) {
      tops.push_back(text[at + 1].y);
      colors.push_back(text[at].color);
    }
  }
  ASSERT_EQ(tops.size(), 3u) << "three rows of four glyphs";
  // Compares distances between rows, which do not depend on where the list or the glyph inside its
  // line begins.
  EXPECT_EQ(tops[1] - tops[0], 22.0f);
  EXPECT_EQ(tops[2] - tops[1], 22.0f);
  EXPECT_EQ(colors[1], 0xFF0000FFu) << "a cell in its own colour";
  // The second draw must use the disabled colour in place of the one used before.
  list->Enable(false);
  draw();
  ASSERT_FALSE(backEnd_.texts.empty());
  EXPECT_EQ(backEnd_.texts[0][0].color, list->GetDisabledTextColor());
}

// The same list framed by a style: 4 px left, 8 px right (the scroll bar),
// 3 px above and 2 px below the rows, so 61 px of rows in view.
class StyledTextListboxTest : public TextListboxTest {
 protected:
  void SetUp() override {
    TextListboxTest::SetUp();
    // The image sizes make the frame: "lt" is 4 wide and 3 high, "rt" 8 wide, "lb" 2 high. That
    // leaves 66 - 3 - 2 = 61 px for the rows. The set is loaded before the styles that refer to
    // its images.
    const std::string set =
        WriteTestText("list.imageset", ListLayoutText(R"(imagesetfile list list.edds
  image lt 0 0 4 3
  image rt 0 0 8 3
  image lb 0 0 4 2
  image rb 0 0 8 2
  image mid 0 0 1 1
  image bar 0 0 8 1
)"));
    ASSERT_TRUE(manager_.LoadImageSet(set.c_str(), false));
    std::string styles = "styles\n  widgetstyles TextListboxWidget\n    style framed list\n";
    styles +=
        "      state Normal\n        item LeftTop lt\n        item RightTop rt\n"
        "        item LeftBottom lb\n        item RightBottom rb\n        item Center mid\n"
        "        item ScrollBarCenter bar\n        item Highlight mid\n";
    manager_.LoadStyles(WriteTestText("list.styles", ListLayoutText(styles)).c_str());
  }
  // Feeds the manager one frame of mouse state, with -1 in the first button's place while it is
  // held. Presses, drags and clicks come from a series of calls: a held frame after a free one is
  // a press, and the next free one releases it.
  void Frame(int32_t x, int32_t y, bool held) {
    manager_.OnMouseInput(x, y, {held ? -1 : 0, 0, 0}, 0, nullptr);
  }
};

// Every scroll-bar position the list reports.
class SliderRecorder : public SelectionRecorder {
 public:
  bool OnEvent(const WidgetEvent& event) override {
    // Tells the event's type by the address of its type information, which makes the cast below
    // valid.
    if (event.GetTypeInfo() == &WidgetEventSliderChange::kTypeInfo)
      positions.push_back(static_cast<const WidgetEventSliderChange&>(event).position);
    // Passing the event on keeps the item-selected handler working. Without it `seen` would stay
    // empty, and the check that a press in the bar selects nothing would prove nothing.
    return WidgetEventHandler::OnEvent(event);
  }
  std::vector<float> positions;
};

TEST_F(StyledTextListboxTest, TheTrackJumpsOnTheClickAndTheThumbDragsTheRows) {
  TextListboxWidget* const list = Load("    property style framed\n");
  ASSERT_NE(list, nullptr);
  SliderRecorder recorder;
  // Takes the place of the fixture's recorder, which hears nothing more from this list.
  list->SetHandler(&recorder);
  Fill(*list, 10);
  const WidgetRect bar = list->ScrollBarRect();
  // The bar takes the right 8 px of 200, so it starts at 192, and it spans the height of the rows
  // from 3 on.
  ASSERT_EQ((std::array<float, 4>{bar.x, bar.y, bar.w, bar.h}),
            (std::array<float, 4>{192, 3, 8, 61}));
  // The share of the rows in view: 61 px out of 10 * 22 = 220, about 0.277.
  const float thumb = 61.0f / 220.0f;
  EXPECT_FLOAT_EQ(list->GetThumbSize(), thumb);
  // A press on the track below the thumb moves nothing and selects nothing.
  Frame(195, 60, true);
  EXPECT_TRUE(recorder.positions.empty());
  EXPECT_TRUE(recorder.seen.empty()) << "a press in the bar never selects";
  EXPECT_FALSE(list->IsDraggingThumb());
  Frame(195, 60, false);
  // The click puts the thumb's middle under the pointer: (60 - 3 - half) /
  // (61 - 2 half) is past the end, so the last rows come into view.
  ASSERT_EQ(recorder.positions.size(), 1u);
  // The thumb is 0.277 * 61 = 16.9 px long, half of it 8.5, so the position would be 48.5 / 44.1 =
  // 1.1 and is held to 1.
  EXPECT_FLOAT_EQ(recorder.positions[0], 1.0f);
  // 61 / 22 is 2.8, and the part of a row does not count when scrolling to the end.
  EXPECT_EQ(list->GetTopRow(), 8) << "two whole rows fit: 10 - 2";
  // The thumb, now at the bottom, is dragged up by its middle.
  recorder.positions.clear();
  const float length = thumb * 61.0f;
  // At the bottom the thumb starts at 3 + 44.1 = 47.1, and half its length more gives 55 as a
  // whole pixel.
  const auto middle = static_cast<int32_t>(3.0f + (61.0f - length) + length * 0.5f);
  Frame(195, middle, true);
  EXPECT_TRUE(list->IsDraggingThumb());
  Frame(195, middle - 10, true);
  // Above the bar's upper edge at 3, so the position is held to 0 while the drag continues.
  Frame(195, 0, true);
  // The press that took hold of the thumb reports no position itself.
  EXPECT_EQ(recorder.positions.size(), 2u) << "one position for every move";
  EXPECT_FLOAT_EQ(recorder.positions.back(), 0.0f);
  EXPECT_EQ(list->GetTopRow(), 0);
  Frame(195, 0, false);
  EXPECT_FALSE(list->IsDraggingThumb());
  // A press on the rows selects the row under it.
  Frame(50, 3 + 22 + 5, true);
  Frame(50, 3 + 22 + 5, false);
  // y is 30, which is 27 px below the frame's upper edge; 27 / 22 gives row 1 with the view at the
  // top.
  EXPECT_EQ(list->GetSelectedRow(), 1);
}

TEST_F(StyledTextListboxTest, ADoubleClickOutsideTheRowsStopsAtTheList) {
  TextListboxWidget* const list = Load("    property style framed\n");
  ASSERT_NE(list, nullptr);
  Fill(*list, 3);
  // True stops the double click at the list. The bar starts at x = 192 and the rows at y = 3, so
  // 195 and 1 fall outside the rows, while the last point is on row 1 and is let through.
  EXPECT_TRUE(list->OnEvent(WidgetEventMouseDoubleClick(list, 0, 195, 30))) << "the scroll bar";
  EXPECT_TRUE(list->OnEvent(WidgetEventMouseDoubleClick(list, 0, 50, 1))) << "the frame above";
  EXPECT_FALSE(list->OnEvent(WidgetEventMouseDoubleClick(list, 0, 50, 30))) << "a row";
}

}  // namespace
}  // namespace zrn
