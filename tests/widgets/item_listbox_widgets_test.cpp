// The lists whose rows are widgets, made from layouts of the project's
// writer: the universal list's pixel scrolling over items of their own
// heights, the generic list's rows of the first item's height, presses,
// the items' selection states, clearing, and reordering by drag and by
// controller control 8.

#include "widgets/item_listbox_widgets.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

// Every item-selected event as "row column".
class ItemSelectionRecorder : public WidgetEventHandler {
 public:
  // Keeps just the position, so "1 0" is a selection of row 1 in column 0. Repeated selections are
  // appended, not merged, which lets a test count them.
  bool OnItemSelected(const WidgetEventItemSelected& event) override {
    seen.push_back(std::to_string(event.row) + " " + std::to_string(event.column));
    return false;
  }
  std::vector<std::string> seen;
};

// An item that writes down every selection state it is given.
class RecordingItem : public ListboxItem {
 public:
  // The log is borrowed, so it has to outlive the item. The name is any number the test chooses
  // and is not tied to the item's row, which may change later.
  RecordingItem(Widget* widget, std::vector<std::string>* log, int32_t name)
      : ListboxItem(widget), log_(log), name_(name) {}
  // The format is "name:state", so "2:1" means that item 2 was given state 1. The order of the
  // entries is the order of the calls.
  void SetSelectionState(int32_t state) override {
    log_->push_back(std::to_string(name_) + ":" + std::to_string(state));
  }

 private:
  std::vector<std::string>* log_;
  int32_t name_;
};

// A list at (0, 0), 200 x 50 pixels, without style: every column is the
// whole list and the view is 50 px high.
class ItemListboxTest : public FontTestBase {
 protected:
  void SetUp() override { workspace_ = manager_.CreateWorkspace(); }

  // Writes layout text, compiles it with the widget writer, reads the result back and creates the
  // widgets from it. The extra properties are pasted in after the fixed ones, so each needs the
  // four-space indent and a final newline. A failure gives null, which callers check with
  // ASSERT_NE.
  template <typename List>
  List* Load(const char* type, const std::string& properties = "") {
    std::string layout;
    std::string error;
    EXPECT_TRUE(widget_writer::Write(std::string("layout\n  widget ") + type +
                                         " list\n    property size 200 50\n"
                                         "    property hexactpos 1\n    property vexactpos 1\n"
                                         "    property hexactsize 1\n    property vexactsize 1\n" +
                                         properties,
                                     layout, error))
        << error;
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    EXPECT_NE(source, nullptr);
    // gtest's ASSERT macros work only in functions that return void, so this one records the
    // failure with EXPECT and then leaves by hand.
    if (source == nullptr) return nullptr;
    Widget* const made = manager_.CreateWidgets(*source, nullptr);
    EXPECT_NE(made, nullptr);
    if (made == nullptr) return nullptr;
    // The cast at the end is unchecked, so List has to be the class that the type string names.
    // This comparison reports a mismatch.
    EXPECT_STREQ(made->GetClassName(), type);
    workspace_->AddChild(made, true);
    // The recorder listens on every list loaded here. A test that needs a list without a listener
    // has to reset the handler itself.
    made->SetHandler(&selections_);
    return static_cast<List*>(made);
  }
  UniversalListboxWidget* Universal(const std::string& properties = "") {
    return Load<UniversalListboxWidget>("UniversalListboxWidget", properties);
  }
  GenericListboxWidget* Generic(const std::string& properties = "") {
    return Load<GenericListboxWidget>("GenericListboxWidget", properties);
  }
  // Makes a frame 180 px wide, narrower than the 200 px list, with its position and size marked
  // exact. It gets no parent here; adding it as an item makes the list its parent.
  Widget* ItemWidget(float height) {
    return manager_.CreateWidget(&FrameWidget::kTypeInfo, nullptr, {0, 0, 180, height},
                                 VISIBLE | HEXACTPOS | VEXACTPOS | HEXACTSIZE | VEXACTSIZE,
                                 0xFFFFFFFFu, 0);
  }
  // Items of the heights in column 0; answers their widgets.
  std::vector<Widget*> Fill(ItemListboxWidget& list, const std::vector<float>& heights) {
    std::vector<Widget*> widgets;
    for (const float height : heights) {
      widgets.push_back(ItemWidget(height));
      list.AddItem(std::make_unique<RecordingItem>(widgets.back(), &states_,
                                                   static_cast<int32_t>(widgets.size()) - 1),
                   0);
    }
    // Visibility and screen positions are read straight after Fill, so one layout pass runs here.
    list.LayoutItems(0);
    return widgets;
  }
  static float ScreenY(const Widget* widget) { return widget->GetScreenPos()[1]; }
  // The widgets of column 0 in row order.
  static std::vector<Widget*> Order(const ItemListboxWidget& list) {
    // Every item of column 0 must still exist, but its widget may be gone, in which case the entry
    // is null.
    std::vector<Widget*> order;
    for (int32_t row = 0; row < list.GetColumnItemCount(0); ++row)
      order.push_back(list.GetItem(row, 0)->GetWidget());
    return order;
  }
  // Comparing with exactly 0 works because the slides go in half pixels, and halves have exact
  // float values.
  static bool OffsetsAtRest(const ItemListboxWidget& list) {
    for (int32_t row = 0; row < list.GetColumnItemCount(0); ++row)
      if (list.GetItem(row, 0)->offset != 0.0f) return false;
    return true;
  }
  // Layout passes until every slide offset is back at 0; false when some
  // offset never gets there.
  static bool SettleOffsets(ItemListboxWidget& list) {
    // At half a pixel a pass, 1000 passes cover 500 px, far more than any slide in these tests.
    // The limit turns an offset that never settles into a failed check instead of an endless loop.
    for (int pass = 0; pass < 1000 && !OffsetsAtRest(list); ++pass) list.LayoutItems(0);
    return OffsetsAtRest(list);
  }
  // Sends the event directly to the target, so the test and not the pointer position decides who
  // gets it. The list lies at (0, 0), so its own and the workspace's coordinates are the same.
  void Press(Widget& target, int32_t x, int32_t y) {
    target.SendEvent(WidgetEventMouseButtonDown(&target, 0, x, y));
  }
  void Release(Widget& target, int32_t x, int32_t y) {
    target.SendEvent(WidgetEventMouseButtonUp(&target, 0, x, y));
  }
  void Move(Widget& target, int32_t x, int32_t y) {
    target.SendEvent(WidgetEventMouseMove(&target, x, y));
  }

  Widget* workspace_ = nullptr;
  ItemSelectionRecorder selections_;
  // Filled through the pointer that Fill hands to every RecordingItem. It gathers entries across
  // lists and calls until a test clears it.
  std::vector<std::string> states_;
};

// ---- The universal list's pixel scrolling ----------------------------------------------------

TEST_F(ItemListboxTest, TheUniversalListScrollsByPixelsOverItemsOfTheirOwnHeights) {
  // The content is 20 + 40 + 20 = 80 px and the view 50 px, so at most 30 px scroll out. For row 1
  // the bottom is at 60, hence offset 60 - 50 = 10: item 0 still shows its lower 10 px, and item 2
  // starts just at the view's end and is hidden. The bar at 0.5 gives 0.5 * 30 = 15, a view from
  // 15 to 65 that touches all three items.
  const struct {
    const char* what;
    int32_t ensureRow;  // -1: move the scroll bar instead
    float barPosition;
    float scrollOffset;
    int32_t topRow;
    std::array<bool, 3> shown;
  } cases[] = {
      // The third item's bottom comes to the view's bottom.
      {"EnsureVisible 2", 2, 0.0f, 30.0f, 1, {false, true, true}},
      // Its bottom only.
      {"EnsureVisible 1", 1, 0.0f, 10.0f, 0, {true, true, false}},
      {"the bar at 0.5", -1, 0.5f, 15.0f, 0, {true, true, true}},
      {"the bar at 1", -1, 1.0f, 30.0f, 1, {false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UniversalListboxWidget* const list = Universal();
    ASSERT_NE(list, nullptr);
    const std::vector<Widget*> items = Fill(*list, {20, 40, 20});
    ASSERT_FLOAT_EQ(list->GetContentHeight(), 80.0f);
    EXPECT_FLOAT_EQ(list->GetThumbSize(), 50.0f / 80.0f);
    if (c.ensureRow >= 0) {
      list->EnsureVisible(c.ensureRow);
    } else {
      // The event names the list as its source and is sent to the list itself, which takes the
      // position as a fraction of the scrollable range.
      WidgetEventSliderChange change(list);
      change.position = c.barPosition;
      list->SendEvent(change);
    }
    EXPECT_FLOAT_EQ(list->GetScrollOffset(), c.scrollOffset);
    EXPECT_EQ(list->GetTopRow(), c.topRow);
    // The position is the offset over the scrollable 80 - 50 = 30 px, not over the whole content:
    // offset 10 reads as one third.
    EXPECT_FLOAT_EQ(list->GetScrollPos(), c.scrollOffset / 30.0f);
    for (size_t n = 0; n < items.size(); ++n) {
      EXPECT_EQ(items[n]->IsVisible(), c.shown[n]) << "item " << n;
    }
    // Placed items sit at their tops less the scrolled-out content.
    const float tops[] = {0, 20, 60};
    for (size_t n = 0; n < items.size(); ++n) {
      // Hidden items are skipped because only shown ones have a position to rely on. An item cut
      // off at the top has a negative one: at offset 10, item 0 sits at -10.
      if (c.shown[n]) {
        EXPECT_FLOAT_EQ(ScreenY(items[n]), tops[n] - c.scrollOffset) << n;
      }
    }
    // The next case loads its own list into the same workspace, so this one has to go first.
    list->Destroy();
  }
}

TEST_F(ItemListboxTest, TheUniversalListFindsItemsByContentPositionAndRecomputesTops) {
  UniversalListboxWidget* const list = Universal();
  ASSERT_NE(list, nullptr);
  const std::vector<Widget*> items = Fill(*list, {20, 40, 20});
  // A position on an inner border belongs to the item below it: 20 is item 1 and 60 is item 2. The
  // very end, 80, still counts as the last item, and anything beyond gives -1.
  const struct {
    float y;
    int32_t index;
  } positions[] = {{0, 0}, {19.5f, 0}, {20, 1}, {59, 1}, {60, 2}, {80, 2}, {80.5f, -1}};
  for (const auto& p : positions) EXPECT_EQ(list->IndexAt(0, p.y), p.index) << p.y;
  EXPECT_EQ(list->IndexAt(3, 10), -1) << "no such column";
  // Nothing is scrolled out yet, so y 25 is also content position 25, inside item 1, which spans
  // 20 to 60.
  EXPECT_EQ(list->RowAtPoint(10, 25), 1);
  EXPECT_EQ(list->RowAtPoint(-1, 25), -1) << "left of the first column";
  // An item grown after it was added moves the tops below it.
  items[0]->SetSize(180, 30);
  // The new tops are running sums of the heights: 30, then 30 + 40 = 70, and the total is 70 + 20
  // = 90.
  list->RecomputeTops();
  EXPECT_FLOAT_EQ(list->GetItem(1, 0)->top, 30.0f);
  EXPECT_FLOAT_EQ(list->GetItem(2, 0)->top, 70.0f);
  EXPECT_FLOAT_EQ(list->GetContentHeight(), 90.0f);
  EXPECT_EQ(list->GetColumnItemCount(0), 3);
  // A missing column counts as empty and a row past the end gives null, so callers can probe
  // without checking the range first.
  EXPECT_EQ(list->GetColumnItemCount(7), 0);
  EXPECT_EQ(list->GetItem(3, 0), nullptr);
}

TEST_F(ItemListboxTest, ContentThatFitsShowsNoThumbAndIgnoresTheBar) {
  UniversalListboxWidget* const list = Universal();
  ASSERT_NE(list, nullptr);
  Fill(*list, {20, 20});
  // 40 px of content in a 50 px view leaves nothing to scroll, and a thumb size of 0 says so. The
  // bar position 0.7 then has no range to act on.
  EXPECT_EQ(list->GetThumbSize(), 0.0f);
  WidgetEventSliderChange change(list);
  change.position = 0.7f;
  list->SendEvent(change);
  EXPECT_EQ(list->GetScrollOffset(), 0.0f);
  EXPECT_EQ(list->GetTopRow(), 0);
}

// ---- The generic list ------------------------------------------------------------------------

TEST_F(ItemListboxTest, TheGenericListTakesTheFirstItemsHeightForEveryRow) {
  GenericListboxWidget* const list = Generic("    property itemspacer 2\n");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetRowHeight(), 0.0f) << "no item yet";
  const std::vector<Widget*> items = Fill(*list, {14, 30, 14, 14, 14});
  // 14 px plus the 2 px spacer: 50 / 16 rows, the partial fourth counted.
  EXPECT_FLOAT_EQ(list->GetRowHeight(), 16.0f);
  // Five rows at the common 16 px make 80, although the second item is 30 px high. The content
  // height comes from the row height and not from the items' own heights.
  EXPECT_FLOAT_EQ(list->GetContentHeight(), 80.0f);
  const std::array<bool, 5> shown{true, true, true, true, false};
  for (size_t n = 0; n < items.size(); ++n) EXPECT_EQ(items[n]->IsVisible(), shown[n]) << n;
  // Rows stack by their own pixel heights and the spacer.
  EXPECT_FLOAT_EQ(ScreenY(items[1]), 16.0f);
  // The second item takes its real 30 px here: 16 + 30 + 2 = 48. Row counting and placing
  // therefore use different heights as soon as items differ.
  EXPECT_FLOAT_EQ(ScreenY(items[2]), 48.0f);
  // Only whole rows count here: 50 / 16 is 3.125, so three fit and row 4 needs top row 4 - 3 + 1 =
  // 2.
  list->EnsureVisible(4);
  EXPECT_EQ(list->GetTopRow(), 2) << "three whole rows fit";
  EXPECT_FALSE(items[0]->IsVisible());
  EXPECT_TRUE(items[4]->IsVisible());
  EXPECT_FLOAT_EQ(ScreenY(items[2]), 0.0f);
}

TEST_F(ItemListboxTest, AGenericListWithRoomForAllRowsKeepsItsFirstRowOnTheBar) {
  GenericListboxWidget* const list = Generic();
  ASSERT_NE(list, nullptr);
  Fill(*list, {20, 20});
  // With 20 px rows, 50 / 20 is 2.5, counted as three rows in view. Two rows are fewer than that,
  // so no bar position can move the top row.
  for (const float position : {0.0f, 0.5f, 1.0f}) {
    WidgetEventSliderChange change(list);
    change.position = position;
    list->SendEvent(change);
    EXPECT_EQ(list->GetTopRow(), 0) << position;
  }
  GenericListboxWidget* const longer = Generic();
  ASSERT_NE(longer, nullptr);
  Fill(*longer, {20, 20, 20, 20, 20, 20});
  WidgetEventSliderChange change(longer);
  // The bar's end stands for the top row 6 - 3 = 3. The bar counts the cut-off row as in view,
  // while EnsureVisible counts whole rows only.
  change.position = 1.0f;
  longer->SendEvent(change);
  EXPECT_EQ(longer->GetTopRow(), 3) << "six rows, three in view (the partial one counted)";
}

// ---- Presses, selection states and clearing --------------------------------------------------

TEST_F(ItemListboxTest, APressOnTheSelectionIsReportedByTheGenericListOnly) {
  // Row 1 is pressed twice in each case. The universal list stays silent when the pressed row is
  // already selected; the generic list reports every press.
  const struct {
    bool universal;
    std::vector<std::string> seen;
  } cases[] = {
      {true, {"1 0"}},
      {false, {"1 0", "1 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.universal ? "universal" : "generic");
    // The recorder is shared by both cases, so what the first one left must be dropped.
    selections_.seen.clear();
    ItemListboxWidget* const list =
        c.universal ? static_cast<ItemListboxWidget*>(Universal()) : Generic();
    ASSERT_NE(list, nullptr);
    Fill(*list, {20, 20, 20});
    // With 20 px rows, y 25 falls in row 1, which spans 20 to 40.
    Press(*list, 10, 25);
    Release(*list, 10, 25);
    Press(*list, 10, 25);
    Release(*list, 10, 25);
    EXPECT_EQ(selections_.seen, c.seen);
    EXPECT_EQ(list->GetSelectedRow(), 1);
    list->Destroy();
  }
}

TEST_F(ItemListboxTest, TheSelectedItemIsToldItsStateAndTheFocus) {
  UniversalListboxWidget* const list = Universal();
  ASSERT_NE(list, nullptr);
  Fill(*list, {20, 20, 20});
  list->SelectRow(1, 0);
  list->SelectRow(2, 0);
  // State 0 is not selected, 1 selected, and 2 selected while the list has the focus. On a change
  // the old item is told before the new one: "1:0" comes before "2:1".
  EXPECT_EQ(states_, (std::vector<std::string>{"1:1", "1:0", "2:1"}));
  states_.clear();
  manager_.SetFocus(list, true);
  EXPECT_EQ(states_, (std::vector<std::string>{"2:2"})) << "the list gained the focus";
  list->SelectRow(0, 0);
  // A selection made while the list has the focus goes straight to state 2, without passing
  // through 1.
  EXPECT_EQ(states_, (std::vector<std::string>{"2:2", "2:0", "0:2"}));
  states_.clear();
  // Only the selected item hears of the lost focus; it drops from 2 to 1 and stays selected.
  manager_.SetFocus(workspace_, true);
  EXPECT_EQ(states_, (std::vector<std::string>{"0:1"})) << "the focus went elsewhere";
}

TEST_F(ItemListboxTest, ClearingDestroysTheItemWidgetsAndForgetsTheScroll) {
  UniversalListboxWidget* const list = Universal();
  ASSERT_NE(list, nullptr);
  const std::vector<Widget*> items = Fill(*list, {20, 40, 20});
  // A WidgetRef answers null once its widget is destroyed. The raw pointers in items cannot tell,
  // so they must not be followed after the clearing.
  std::vector<WidgetRef> refs(items.begin(), items.end());
  list->SelectRow(2, 0);
  list->EnsureVisible(2);
  ASSERT_EQ(list->GetScrollOffset(), 30.0f);
  list->ClearItems();
  for (const WidgetRef& ref : refs) EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_TRUE(list->IsEmpty());
  EXPECT_EQ(list->GetScrollOffset(), 0.0f);
  EXPECT_EQ(list->GetSelectedRow(), -1);
  EXPECT_EQ(list->GetChildren(), nullptr);
  // An item whose widget went first, and the list destroyed with its items.
  const std::vector<Widget*> again = Fill(*list, {20, 20});
  // The first item loses its widget before the list goes, so the list has to destroy the second
  // widget without touching the first again.
  again[0]->Destroy();
  const WidgetRef second(again[1]);
  list->Destroy();
  EXPECT_EQ(second.Get(), nullptr);
}

TEST_F(ItemListboxTest, ItemsForAMissingColumnOrPastTheCapAreRefusedAndDestroyed) {
  UniversalListboxWidget* const list = Universal("    property colums \"A;50;B;50\"\n");
  ASSERT_NE(list, nullptr);
  // The property gives two columns, 0 and 1, which makes column 2 the first missing one.
  ASSERT_EQ(list->Columns().size(), 2u);
  const WidgetRef refused(ItemWidget(20));
  // The item is handed over even when it is refused, so its widget is destroyed along with it. The
  // answer -1 stands where a row number would be.
  EXPECT_EQ(list->AddItem(std::make_unique<ListboxItem>(refused.Get()), 2), -1);
  EXPECT_EQ(refused.Get(), nullptr);
  // The answer is the row within the item's own column, so column 1 counts from 0 even though
  // column 0 is empty.
  EXPECT_EQ(list->AddItem(std::make_unique<ListboxItem>(ItemWidget(20)), 1), 0);
  EXPECT_EQ(list->AddItem(std::make_unique<ListboxItem>(ItemWidget(20)), 1), 1);
  EXPECT_EQ(list->GetNumItems(), 2) << "the fullest column";
  EXPECT_EQ(list->GetColumnItemCount(0), 0);
  // Column 0 has no row 0 and is left as it is; column 1 loses its first item, and the item behind
  // it gets top 0 and index 0.
  list->RemoveRow(0);
  EXPECT_EQ(list->GetColumnItemCount(1), 1);
  EXPECT_FLOAT_EQ(list->GetItem(0, 1)->top, 0.0f) << "the rest moves up";
  EXPECT_EQ(list->GetItem(0, 1)->index, 0);
}

// ---- Appends and the item widgets' lives -----------------------------------------------------

TEST_F(ItemListboxTest, AppendsAreSeenByTheNextQueryWithoutALayoutPass) {
  UniversalListboxWidget* const list = Universal();
  ASSERT_NE(list, nullptr);
  std::vector<Widget*> widgets;
  for (const float height : {20.0f, 40.0f, 20.0f}) {
    widgets.push_back(ItemWidget(height));
    EXPECT_EQ(list->AddItem(std::make_unique<ListboxItem>(widgets.back()), 0),
              static_cast<int32_t>(widgets.size()) - 1);
  }
  // No LayoutItems call has been made, so the query itself has to bring the tops up to date: 20 +
  // 40 = 60.
  EXPECT_FLOAT_EQ(list->GetItem(2, 0)->top, 60.0f);
  EXPECT_FLOAT_EQ(list->GetContentHeight(), 80.0f);
  EXPECT_FLOAT_EQ(list->GetThumbSize(), 50.0f / 80.0f);
  EXPECT_FLOAT_EQ(list->GetScrollPos(), 0.0f);
  for (const Widget* const widget : widgets) EXPECT_EQ(widget->GetParent(), list);
  // Scrolled to the end, one more item of 20 px: 30 of 50 px scrolled out.
  list->EnsureVisible(2);
  ASSERT_FLOAT_EQ(list->GetScrollPos(), 1.0f);
  list->AddItem(std::make_unique<ListboxItem>(ItemWidget(20)), 0);
  // The content grows from 80 to 100 px while the offset stays at 30. The thumb becomes 50 / 100
  // and the position 30 / (100 - 50) = 0.6, so the view no longer stands at the end.
  EXPECT_FLOAT_EQ(list->GetThumbSize(), 0.5f);
  EXPECT_FLOAT_EQ(list->GetScrollPos(), 0.6f);
  // Recomputing the tops leaves the bar as the appends made it, as it was
  // before any append was deferred; the next bar update takes the new total.
  list->AddItem(std::make_unique<ListboxItem>(ItemWidget(20)), 0);
  // The last append made the total 120, and growing the first item from 20 to 70 px makes it 170.
  // Until UpdateScrollBar runs, the thumb is still measured against 120.
  widgets[0]->SetSize(180, 70);
  list->RecomputeTops();
  EXPECT_FLOAT_EQ(list->GetContentHeight(), 170.0f);
  EXPECT_FLOAT_EQ(list->GetThumbSize(), 50.0f / 120.0f);
  list->UpdateScrollBar();
  EXPECT_FLOAT_EQ(list->GetThumbSize(), 50.0f / 170.0f);
}

// A universal list of its own that counts the children it is given.
class CountingUniversalList : public UniversalListboxWidget {
 public:
  // Must pass the child on to the base class, or the widget would never enter the tree.
  void AddChild(Widget* child, bool updateNow) override {
    ++added;
    UniversalListboxWidget::AddChild(child, updateNow);
  }
  int added = 0;
};

// Whether anyone listens, and however the row widgets were made, an append
// leaves the same tree, rectangles, tops and flags.
TEST_F(ItemListboxTest, AppendsLeaveTheSameRowsWhoeverListens) {
  const struct {
    const char* what;
    bool listHandler;
    bool rootWidgets;  // else made without a parent or a place in the roots
    bool disabledList;
  } cases[] = {
      {"nobody listens, parentless widgets", false, false, false},
      {"nobody listens, root widgets", false, true, false},
      {"the list has a handler", true, false, false},
      {"a disabled list", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UniversalListboxWidget* const list = Universal();
    ASSERT_NE(list, nullptr);
    if (!c.listHandler) list->SetHandler(nullptr);
    // Set before the appends, because the test checks that each item's widget takes over the flag
    // from its new parent.
    if (c.disabledList) list->SetFlags(DISABLED);
    std::vector<Widget*> widgets;
    for (const float height : {20.0f, 40.0f, 20.0f}) {
      Widget* const widget =
          c.rootWidgets ? ItemWidget(height) : manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
      // Gives the bare widget the same flags and rectangle as ItemWidget does, so that the cases
      // differ only in how the widget was made.
      if (!c.rootWidgets) {
        widget->SetFlags(VISIBLE | HEXACTPOS | VEXACTPOS | HEXACTSIZE | VEXACTSIZE, false);
        widget->SetRect({0, 0, 180, height}, false);
      }
      widgets.push_back(widget);
      list->AddItem(std::make_unique<ListboxItem>(widget), 0);
    }
    const WidgetRect content = list->GetRect();
    const float tops[] = {0.0f, 20.0f, 60.0f};
    for (size_t n = 0; n < widgets.size(); ++n) {
      EXPECT_EQ(widgets[n]->GetParent(), list);
      // No layout pass has run, so every widget still sits at the list's content origin by its own
      // (0, 0) position, although the tops already read 0, 20 and 60.
      EXPECT_EQ(widgets[n]->GetScreenPos(), (std::array<float, 2>{content.x, content.y}));
      EXPECT_EQ((widgets[n]->GetFlags() & DISABLED) != 0, c.disabledList);
      EXPECT_FLOAT_EQ(list->GetItem(static_cast<int32_t>(n), 0)->top, tops[n]);
    }
    EXPECT_EQ(Order(*list), widgets);
    EXPECT_FLOAT_EQ(list->GetContentHeight(), 80.0f);
    list->Destroy();
  }
}

TEST_F(ItemListboxTest, AListTypeOfItsOwnIsGivenEveryItemWidgetThroughItsAddChild) {
  // Made directly and not from a layout, since the layout would create the plain universal list.
  // It has no handler, and appends must go through the override even so.
  auto* const list = new CountingUniversalList();
  workspace_->AddChild(list, true);
  for (int n = 0; n < 3; ++n) {
    Widget* const widget = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
    widget->SetRect({0, 0, 180, 20}, false);
    list->AddItem(std::make_unique<ListboxItem>(widget), 0);
    EXPECT_EQ(widget->GetParent(), list);
  }
  // One call for each append: the virtual AddChild is neither skipped nor called twice for a
  // widget.
  EXPECT_EQ(list->added, 3);
}

TEST_F(ItemListboxTest, AnItemLetsGoOfAWidgetThatIsDestroyedOrMovedAway) {
  const struct {
    const char* what;
    bool destroyWidget;  // else it moves to the workspace
    bool clearFirst;     // the items cleared before the list is destroyed
  } cases[] = {
      {"destroyed, then the list destroyed", true, false},
      {"destroyed, then the items cleared", true, true},
      {"moved, then the list destroyed", false, false},
      {"moved, then the items cleared", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UniversalListboxWidget* const list = Universal();
    ASSERT_NE(list, nullptr);
    const std::vector<Widget*> items = Fill(*list, {20, 20, 20});
    const WidgetRef first(items[0]);
    const WidgetRef second(items[1]);
    if (c.destroyWidget) {
      items[0]->Destroy();
    } else {
      // Giving the widget another parent has to release it from the item; otherwise the list would
      // later destroy a widget that now belongs to the workspace.
      workspace_->AddChild(items[0], true);
    }
    // The item keeps its row with a null widget, and the rows below do not move up. Code that
    // walks the items must allow for that.
    EXPECT_EQ(list->GetItem(0, 0)->GetWidget(), nullptr);
    EXPECT_EQ(list->GetItem(1, 0)->GetWidget(), items[1]);
    if (c.clearFirst) list->ClearItems();
    list->Destroy();
    EXPECT_EQ(second.Get(), nullptr);
    if (c.destroyWidget) {
      EXPECT_EQ(first.Get(), nullptr);
    } else {
      ASSERT_EQ(first.Get(), items[0]) << "no longer the item's to destroy";
      EXPECT_EQ(items[0]->GetParent(), workspace_);
      // The list has let go of this widget, so the test has to destroy it before the next case.
      items[0]->Destroy();
    }
  }
}

TEST_F(ItemListboxTest, AWidgetTheListCannotHoldIsRefusedAndLeftWhereItIs) {
  UniversalListboxWidget* const list = Universal();
  ASSERT_NE(list, nullptr);
  const std::vector<Widget*> items = Fill(*list, {20});
  // The first widget already belongs to an item, and two items would both destroy it. The other
  // two would make the list its own child or the parent of its own parent.
  const struct {
    const char* what;
    Widget* widget;
  } cases[] = {
      {"another item's widget", items[0]},
      {"the list itself", list},
      {"the list's parent", workspace_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The refused item dies with this call, but here its widget must survive, unlike one refused
    // for a missing column, which is destroyed.
    EXPECT_EQ(list->AddItem(std::make_unique<ListboxItem>(c.widget), 0), -1);
    EXPECT_EQ(list->GetColumnItemCount(0), 1);
  }
  EXPECT_EQ(list->GetItem(0, 0)->GetWidget(), items[0]);
  EXPECT_EQ(items[0]->GetParent(), list);
  EXPECT_EQ(list->GetParent(), workspace_);
  const WidgetRef item(items[0]);
  list->Destroy();
  EXPECT_EQ(item.Get(), nullptr);
  EXPECT_EQ(workspace_->GetChildren(), nullptr);
}

// ---- Reordering ------------------------------------------------------------------------------

TEST_F(ItemListboxTest, DraggingAnItemMovesItAndTheOthersSlideBack) {
  for (const bool universal : {true, false}) {
    SCOPED_TRACE(universal ? "universal" : "generic");
    ItemListboxWidget* const list =
        universal ? static_cast<ItemListboxWidget*>(Universal()) : Generic();
    ASSERT_NE(list, nullptr);
    const std::vector<Widget*> items = Fill(*list, {15, 15, 15});
    list->SetReorderEnabled(true);
    // Pressed in the middle of the first item and dragged one row down.
    Press(*items[0], 10, 7);
    EXPECT_EQ(list->DraggedItem(), nullptr) << "nothing moves before the pointer does";
    Move(*list, 10, 8);
    ASSERT_NE(list->DraggedItem(), nullptr);
    EXPECT_EQ(items[0]->GetSort(), 1) << "lifted above its siblings";
    EXPECT_NE(items[0]->GetFlags() & DISABLED, 0u);
    Move(*list, 10, 7 + 15);
    EXPECT_EQ(Order(*list), (std::vector<Widget*>{items[1], items[0], items[2]}));
    EXPECT_EQ(list->GetSelectedRow(), 1);
    EXPECT_FLOAT_EQ(ScreenY(items[0]), 15.0f) << "the dragged item follows the pointer";
    // The passed item slides from there, half a pixel a layout pass.
    EXPECT_FLOAT_EQ(list->GetItem(0, 0)->offset, 14.5f);
    Release(*list, 10, 22);
    EXPECT_EQ(list->DraggedItem(), nullptr);
    EXPECT_EQ(items[0]->GetSort(), 0);
    EXPECT_EQ(items[0]->GetFlags() & DISABLED, 0u);
    // The release ends the drag at once, but the others may still be sliding, so final positions
    // can be checked only after settling.
    ASSERT_TRUE(SettleOffsets(*list));
    EXPECT_EQ(items[1]->GetSort(), 0);
    EXPECT_FLOAT_EQ(ScreenY(items[1]), 0.0f);
    EXPECT_FLOAT_EQ(ScreenY(items[0]), 15.0f);
    EXPECT_FLOAT_EQ(ScreenY(items[2]), 30.0f);
    // Tops and indices are checked on the universal list alone: after the swap, row 1 starts below
    // one 15 px item.
    if (universal) {
      EXPECT_FLOAT_EQ(list->GetItem(1, 0)->top, 15.0f);
      EXPECT_EQ(list->GetItem(1, 0)->index, 1);
    }
    list->Destroy();
  }
}

TEST_F(ItemListboxTest, ADragPastTheColumnIsBoundByTheContentAndMovesWithoutSliding) {
  for (const bool universal : {true, false}) {
    SCOPED_TRACE(universal ? "universal" : "generic");
    ItemListboxWidget* const list =
        universal ? static_cast<ItemListboxWidget*>(Universal()) : Generic();
    ASSERT_NE(list, nullptr);
    const std::vector<Widget*> items = Fill(*list, {10, 10, 10});
    list->SetReorderEnabled(true);
    Press(*items[0], 10, 5);
    Move(*list, 10, 6);
    // Far below the list, the item's top is held at 30 - 10 = 20, the last slot, and it passes
    // both other items in a single move.
    Move(*list, 10, 400);
    EXPECT_EQ(list->DragDirection(), 1);
    // The content is 30 px of the 50 px view: the item stops at its end.
    EXPECT_FLOAT_EQ(ScreenY(items[0]), 20.0f);
    EXPECT_EQ(Order(*list), (std::vector<Widget*>{items[1], items[2], items[0]}));
    EXPECT_TRUE(OffsetsAtRest(*list)) << "moved at once";
    list->Destroy();
  }
}

TEST_F(ItemListboxTest, ADragNeedsReorderingAndAMoveAndEndsWhenThePointerLeaves) {
  UniversalListboxWidget* const list = Universal();
  ASSERT_NE(list, nullptr);
  const std::vector<Widget*> items = Fill(*list, {15, 15, 15});
  Press(*items[0], 10, 7);
  Move(*list, 10, 30);
  EXPECT_EQ(list->DraggedItem(), nullptr) << "reordering is off";
  EXPECT_EQ(Order(*list), (std::vector<Widget*>{items[0], items[1], items[2]}));
  // Ends the first press before reordering is turned on, so that the press cannot become a drag
  // afterwards.
  Release(*list, 10, 30);
  list->SetReorderEnabled(true);
  // A press let go before the pointer moves starts nothing.
  Press(*items[0], 10, 7);
  Release(*list, 10, 7);
  Move(*list, 10, 30);
  EXPECT_EQ(list->DraggedItem(), nullptr);
  EXPECT_EQ(Order(*list), (std::vector<Widget*>{items[0], items[1], items[2]}));
  Press(*items[0], 10, 7);
  // 5 px is enough to start the drag but not to change the order, so the item is off its slot when
  // the pointer leaves.
  Move(*list, 10, 12);
  ASSERT_NE(list->DraggedItem(), nullptr);
  WidgetEventMouseLeave leave(list);
  // The pointer enters a widget outside the list, which ends the drag just as a release does.
  leave.entered = workspace_;
  list->SendEvent(leave);
  EXPECT_EQ(list->DraggedItem(), nullptr);
  EXPECT_EQ(items[0]->GetSort(), 0);
  ASSERT_TRUE(SettleOffsets(*list));
  EXPECT_FLOAT_EQ(ScreenY(items[0]), 0.0f) << "put down at its slot";
}

TEST_F(ItemListboxTest, HoldingControl8MovesTheSelectedItemWithTheSelection) {
  // Control n is bit n of the input word, so control 8 is bit 8. Each OnControllerInput call gives
  // the full set of controls held at that moment.
  constexpr uint32_t kLift = 1u << 8;
  constexpr uint32_t kDown = 1u << 6;
  constexpr uint32_t kUp = 1u << 5;
  GenericListboxWidget* const list = Generic();
  ASSERT_NE(list, nullptr);
  const std::vector<Widget*> items = Fill(*list, {10, 10, 10, 10});
  list->SetReorderEnabled(true);
  // The controller input names no widget, so the list gets the focus first, and the selection then
  // tells which item control 8 lifts.
  manager_.SetFocus(list, true);
  list->SelectRow(1, 0);
  // Holding control 8 alone lifts the selected item, with the same sort and DISABLED flag as a
  // pointer drag, and leaves the order as it is.
  manager_.OnControllerInput(kLift, -1);
  EXPECT_EQ(items[1]->GetSort(), 1);
  EXPECT_NE(items[1]->GetFlags() & DISABLED, 0u);
  manager_.OnControllerInput(kLift | kDown, -1);
  EXPECT_EQ(Order(*list), (std::vector<Widget*>{items[0], items[2], items[1], items[3]}));
  EXPECT_EQ(list->GetSelectedRow(), 2) << "the moved item stays selected";
  // The item's slot is now at 20 and its old row was at 10, hence 10 - 20 = -10. It is the full
  // distance, since no layout pass has shortened it yet.
  EXPECT_FLOAT_EQ(list->GetItem(2, 0)->offset, -10.0f) << "it slides down from its old row";
  // Down is let go first with control 8 still held, so the item stays lifted; the next input drops
  // control 8 and puts it down.
  manager_.OnControllerInput(kLift, -1);
  manager_.OnControllerInput(0, -1);
  EXPECT_EQ(items[1]->GetSort(), 0);
  ASSERT_TRUE(SettleOffsets(*list));
  EXPECT_FLOAT_EQ(ScreenY(items[1]), 20.0f);
  // Without control 8 the selection moves alone.
  manager_.OnControllerInput(kUp, -1);
  manager_.OnControllerInput(0, -1);
  EXPECT_EQ(list->GetSelectedRow(), 1);
  EXPECT_EQ(Order(*list), (std::vector<Widget*>{items[0], items[2], items[1], items[3]}));
}

}  // namespace
}  // namespace zrn
