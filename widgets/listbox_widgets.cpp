/*
 * Measures, draws, scrolls and handles input for a list box framed with style images, leaving the
 * placing of items to LayoutItems. The sizes of the frame pieces determine the column and scroll
 * bar rectangles, which serve hit tests, so they must agree with the sums used in drawing.
 * Scrolling is held as two fractions, thumb size and position, and code that reads them first
 * settles a stale scroll bar. A press either grabs the thumb or goes to a column, moves continue
 * it while the manager still names this widget as pressed, and the release sends the click. The
 * simple variant derives both fractions from row counts and scrolls whole rows into view.
 */
#include "widgets/listbox_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo BaseListboxWidget::kTypeInfo{"BaseListboxWidget"};
const TypeInfo SimpleListboxWidget::kTypeInfo{"SimpleListboxWidget"};

namespace {

constexpr int32_t kControlUp = 5;

constexpr int32_t kControlDown = 6;

// The right and lower edges are excluded, so a point on the border of two touching rectangles
// belongs to one of them, and an empty rectangle holds none.
bool ListboxContains(const WidgetRect& rect, float x, float y) {
  return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
}

// A column width of the "colums" text: a decimal number, 0 when empty,
// negative or unreadable.
float ColumnWidth(std::string_view text) {
  // strtof needs a terminated string, which a string_view doesn't promise, hence the copy.
  const std::string digits(text);
  char* end = nullptr;
  const float value = std::strtof(digits.c_str(), &end);
  // Written as a negation so that NaN gives 0 as well. Trailing characters are ignored: "12px" is
  // 12.
  if (end == digits.c_str() || !(value > 0.0f)) return 0.0f;
  return value;
}

}  // namespace

// The manager holds a plain pointer to its keyboard listener, so it must be cleared before this
// widget goes. Another widget's registration is left alone.
BaseListboxWidget::~BaseListboxWidget() {
  WidgetManager* const manager = GetManager();
  if (manager != nullptr && manager->GetKeyboardListener() == this)
    manager->SetKeyboardListener(nullptr);
}

const TypeInfo* BaseListboxWidget::GetClassType() const {
  return &BaseListboxWidgetClass::kTypeInfo;
}

// ---- Geometry -------------------------------------------------------------------------------

std::array<float, 2> BaseListboxWidget::FrameItem(const char* item) const {
  // Without a styled class each piece measures zero, and the sums built on it fall back to the
  // bare rectangle.
  const StyledWidgetClass* const styled = StyledClass();
  if (styled == nullptr) return {0.0f, 0.0f};
  return ItemSize(FrameState(), styled->FindItem(item));
}

int32_t BaseListboxWidget::FrameState() const {
  return StateNumber(Disabled() ? "Disabled" : "Normal");
}

// A widget 105 high with 4 lines gives 26, the fraction being cut off.
int32_t BaseListboxWidget::FontPixelHeight() const {
  // A layout asking for no lines gets the whole height.
  const float height = GetScreenSize()[1];
  return static_cast<int32_t>(lines_ > 0 ? height / static_cast<float>(lines_) : height);
}

// The 2 pixels added to the line height appear again in DrawFrame and DrawTitles; change them
// together or text and frame drift apart. A line height of 14 with header edges of 3 and 3 makes
// 22.
float BaseListboxWidget::TitleHeight() const {
  if (!titleVisible_) return 0.0f;
  const IRenderFont* const font = GetSizedFont();
  const float line = font != nullptr ? static_cast<float>(font->LineHeight()) + 2.0f : 0.0f;
  return line + FrameItem("HeaderLeftTop")[1] + FrameItem("HeaderLeftBottom")[1];
}

// Height left for rows: 200 high with a title of 22 and edges of 4 and 4 leaves 170. Without a
// style it is the full height.
float BaseListboxWidget::VisibleHeight() const {
  const WidgetRect rect = PixelRect(Widget::GetRect());
  if (GetStyle() == nullptr) return rect.h;
  return rect.h - TitleHeight() - FrameItem("LeftTop")[1] - FrameItem("LeftBottom")[1];
}

// Walks the declared widths and separators up to the wanted column. An index out of range, or a
// missing style, yields the whole widget rectangle, so callers must not take the result as proof
// that the column exists.
WidgetRect BaseListboxWidget::ColumnRect(int32_t column) const {
  const WidgetRect rect = PixelRect(Widget::GetRect());
  if (GetStyle() == nullptr || column < 0 || static_cast<size_t>(column) >= columns_.size())
    return rect;
  const float leftTop = FrameItem("LeftTop")[0];
  const float separator = FrameItem("Separator")[0];
  const float right = rect.x + rect.w - FrameItem("RightTop")[0];
  // With HEXACTSIZE the declared widths are pixels, otherwise percentages of the full widget
  // width, borders included.
  const bool pixels = (GetFlags() & HEXACTSIZE) != 0;
  const auto declared = [&](size_t n) {
    return pixels ? columns_[n].width : columns_[n].width * rect.w / 100.0f;
  };
  float left = rect.x + leftTop;
  for (size_t n = 0; n < static_cast<size_t>(column); ++n) left += declared(n) + separator;
  // Never negative, so a column pushed beyond the right border gets width 0 and can't be hit.
  const float room = std::max(right - left, 0.0f);
  const bool last = static_cast<size_t>(column) + 1 == columns_.size();
  // The last column takes all that is left, whatever it declares. At width 200 with borders of 10,
  // a separator of 2 and widths of 30 and 50 percent, the first runs from 10 for 60 and the second
  // from 72 for 118.
  const float width = last ? room : std::min(declared(static_cast<size_t>(column)), room);
  return {left, rect.y + TitleHeight() + FrameItem("LeftTop")[1], width, VisibleHeight()};
}

// The bar lies on the right border, whose width ColumnRect already leaves out, so it takes no room
// from the columns.
WidgetRect BaseListboxWidget::ScrollBarRect() const {
  const WidgetRect rect = PixelRect(Widget::GetRect());
  if (GetStyle() == nullptr) return rect;
  const float width = FrameItem("RightTop")[0];
  return {rect.x + rect.w - width, rect.y + TitleHeight() + FrameItem("LeftTop")[1], width,
          VisibleHeight()};
}

// ---- Columns and rows ------------------------------------------------------------------------

void BaseListboxWidget::SetNumColumns(int32_t count) {
  // Keeps the selected column valid: -1 without columns, 0 once columns appear, the last one when
  // the list shrinks. Column 3 of 5, cut to 2, becomes 1.
  count = std::max(count, 0);
  if (count == 0) {
    selectedColumn_ = -1;
  } else if (selectedColumn_ == -1) {
    selectedColumn_ = 0;
  } else if (selectedColumn_ >= count) {
    selectedColumn_ = count - 1;
  }
  if (static_cast<size_t>(count) != columns_.size()) columns_.resize(static_cast<size_t>(count));
}

// Lays out only when the row changes. The scroll bar is not updated here; EnsureVisible stores the
// row and updates the bar itself.
void BaseListboxWidget::SetTopRow(int32_t row) {
  if (row == topRow_) return;
  topRow_ = row;
  LayoutItems(topRow_);
}

void BaseListboxWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  WidgetLock lock(GetManager());
  titleVisible_ = source.GetBool("title visible", false);
  lines_ = source.GetInt("lines", 5);
  const char* const text = source.GetString("colums", nullptr);
  // A missing or empty text keeps the columns already there.
  if (text == nullptr || *text == '\0') return;
  // Title;width pairs; a title without a width after it ends the list.
  std::vector<ListColumn> columns;
  std::string_view rest(text);
  while (true) {
    ListColumn column;
    const size_t titleEnd = rest.find(';');
    column.title = LocalizeText(std::string(rest.substr(0, titleEnd)).c_str());
    if (titleEnd == std::string_view::npos) {
      columns.push_back(std::move(column));
      break;
    }
    rest.remove_prefix(titleEnd + 1);
    const size_t widthEnd = rest.find(';');
    // A width counts only when a semicolon follows it: "Name;60;Size;40" gives 60 and 0, and
    // ColumnRect hands the last column the remaining room anyway. A text ending in a semicolon
    // after a width, such as "Name;60;", adds a final column without a title.
    column.width =
        widthEnd == std::string_view::npos ? 0.0f : ColumnWidth(rest.substr(0, widthEnd));
    columns.push_back(std::move(column));
    if (widthEnd == std::string_view::npos) break;
    rest.remove_prefix(widthEnd + 1);
  }
  const auto count = static_cast<int32_t>(columns.size());
  // Called for its care of the selected column; the entries it resizes are replaced by the move
  // that follows.
  SetNumColumns(count);
  columns_ = std::move(columns);
}

// ---- Pointer, keys and controller
// -----------------------------------------------------------------

bool BaseListboxWidget::TookPress(int32_t button) const {
  // Asks the manager instead of keeping a flag, so a press that has ended or passed to another
  // widget is noticed at the next event.
  const WidgetManager* const manager = GetManager();
  return manager != nullptr && manager->GetPressed(button) == this;
}

void BaseListboxWidget::SettleScrollBar() const {
  if (!scrollBarStale_) return;
  const WidgetLock lock(GetManager());
  // Tested again under the lock, as the bar may have been updated while this call waited. The cast
  // lets const readers such as Draw trigger the update.
  if (scrollBarStale_) const_cast<BaseListboxWidget*>(this)->UpdateScrollBar();
}

// Takes y as the wanted centre of the thumb. For a bar at 50, 100 high, with thumb size 0.2, the
// centre can travel 80, and y 100 gives (100 - 50 - 10) / 80 = 0.5.
void BaseListboxWidget::ScrollTo(float y) {
  SettleScrollBar();
  const WidgetRect bar = ScrollBarRect();
  const float half = bar.h * thumbSize_ * 0.5f;
  const float span = bar.h - 2.0f * half;
  // A thumb that fills the bar leaves no travel; position 0 avoids the division by zero.
  scrollPos_ = span > 0.0f ? std::clamp((y - bar.y - half) / span, 0.0f, 1.0f) : 0.0f;
  // The top row is not changed here; the new position goes out with the event.
  WidgetEventSliderChange change(this);
  change.position = scrollPos_;
  SendEvent(change);
}

// Passes the point on relative to the first column that holds it. A point in no column, as on the
// title or a separator, does nothing.
void BaseListboxWidget::PressColumnAt(float x, float y) {
  for (size_t n = 0; n < columns_.size(); ++n) {
    const WidgetRect column = ColumnRect(static_cast<int32_t>(n));
    if (ListboxContains(column, x, y)) {
      PressAt(static_cast<int32_t>(n), x - column.x, y - column.y);
      return;
    }
  }
}

bool BaseListboxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if (Disabled()) return false;
  draggingThumb_ = false;
  const auto x = static_cast<float>(event.x);
  const auto y = static_cast<float>(event.y);
  const WidgetRect bar = ScrollBarRect();
  // The style is checked because ScrollBarRect returns the whole widget without one, and then each
  // press would count as a press on the bar.
  if (GetStyle() != nullptr && ListboxContains(bar, x, y)) {
    SettleScrollBar();
    const float length = thumbSize_ * bar.h;
    const float dy = y - bar.y;
    // The thumb's upper edge within the bar. A bar of 100 with thumb 0.2 at position 0.5 has its
    // thumb from 40 to 60.
    const float offset = (bar.h - length) * scrollPos_;
    if (dy >= offset && dy <= offset + length) {
      draggingThumb_ = true;
      if (WidgetManager* const manager = GetManager()) manager->SetCapture(this);
      // Kept relative to the thumb's centre, which is what ScrollTo expects. Grabbing at 45 on a
      // thumb centred at 50 stores -5, so the first move doesn't make it jump.
      thumbGrab_ = dy - (offset + length * 0.5f);
    }
    // A press beside the thumb changes nothing yet; OnClick scrolls there after the release.
    return false;
  }
  PressColumnAt(x, y);
  return false;
}

bool BaseListboxWidget::OnMouseMove(const WidgetEventMouseMove& event) {
  if (Disabled()) return false;
  if (draggingThumb_) {
    // The drag lasts only as long as button 0 is still held on this widget; otherwise the flag is
    // dropped at the next move.
    if (TookPress(0)) {
      ScrollTo(static_cast<float>(event.y) - thumbGrab_);
    } else {
      draggingThumb_ = false;
    }
  } else if (TookPress(0)) {
    // While the button is held, each move presses again at the pointer, so the pressed place
    // follows it.
    PressColumnAt(static_cast<float>(event.x), static_cast<float>(event.y));
  }
  return false;
}

bool BaseListboxWidget::OnClick(const WidgetEventClick& event) {
  if (Disabled()) return false;
  const auto x = static_cast<float>(event.x);
  const auto y = static_cast<float>(event.y);
  // The click that ends a thumb drag must be ignored, or ScrollTo would centre the thumb on the
  // pointer and lose the grab distance.
  if (!draggingThumb_ && GetStyle() != nullptr && ListboxContains(ScrollBarRect(), x, y))
    ScrollTo(y);
  return false;
}

bool BaseListboxWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event) {
  if (Disabled()) return false;
  if (TookPress(event.button)) {
    // Sent before draggingThumb_ is cleared, because OnClick reads that flag to tell a finished
    // drag from a click on the bar.
    SendEvent(WidgetEventClick(this, event.button, event.x, event.y));
    draggingThumb_ = false;
  }
  return false;
}

bool BaseListboxWidget::OnEvent(const WidgetEvent& event) {
  // A double click outside the columns (title row, scroll bar) stops here.
  if (event.GetTypeInfo() == &WidgetEventMouseDoubleClick::kTypeInfo) {
    bool inColumn = false;
    for (size_t n = 0; n < columns_.size() && !inColumn; ++n) {
      inColumn = ListboxContains(ColumnRect(static_cast<int32_t>(n)), static_cast<float>(event.x),
                                 static_cast<float>(event.y));
    }
    if (!inColumn) return true;
  }
  return UIWidget::OnEvent(event);
}

bool BaseListboxWidget::OnController(const WidgetEventController& event) {
  if (Disabled() || IsEmpty() || event.value != 1 ||
      (event.control != kControlUp && event.control != kControlDown)) {
    return UIWidget::OnController(event);
  }
  const int32_t row = event.control == kControlUp
                          ? std::max(selectedRow_ - 1, 0)
                          : std::max(std::min(selectedRow_ + 1, GetNumItems() - 1), 0);
  // At either end of the list the row stays the same and the event goes on to UIWidget instead of
  // being consumed.
  if (row == selectedRow_) return UIWidget::OnController(event);
  SelectRow(row, selectedColumn_);
  EnsureVisible(row);
  return true;
}

bool BaseListboxWidget::OnFocus(const WidgetEventFocus& /*event*/) {
  if (WidgetManager* const manager = GetManager()) manager->SetKeyboardListener(this);
  return false;
}

bool BaseListboxWidget::OnFocusLost(const WidgetEventFocusLost& /*event*/) {
  WidgetManager* const manager = GetManager();
  // Another widget may have registered in the meantime, and its registration must survive.
  if (manager != nullptr && manager->GetKeyboardListener() == this)
    manager->SetKeyboardListener(nullptr);
  return false;
}

bool BaseListboxWidget::OnKeyDown(int32_t key, int32_t /*modifier*/) {
  WidgetEventKeyDown event(this);
  event.key = key;
  return SendEvent(event);
}

// ---- Drawing ---------------------------------------------------------------------------------

void BaseListboxWidget::DrawFrame(WidgetDrawContext& draw, const WidgetRect& rect, int32_t state,
                                  uint32_t color) const {
  const StyledWidgetClass* const styled = StyledClass();
  WidgetStyle* const style = GetStyle();
  // A negative state number draws nothing.
  if (styled == nullptr || style == nullptr || state < 0) return;
  const auto image = [&](const char* item) {
    return style->GetItemImage(state, styled->FindItem(item));
  };
  const auto size = [&](const char* item) { return ItemSize(state, styled->FindItem(item)); };
  const float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  // Widths of the left border, the right border and the space between. Corners are drawn at
  // natural size, while edges and centre stretch to fill c across and f or k down.
  const float e = size("LeftTop")[0];
  const float g = size("RightTop")[0];
  const float c = w - e - g;
  float body = y;
  if (titleVisible_) {
    const float m = size("HeaderLeftTop")[1];
    const IRenderFont* const font = GetSizedFont();
    const float f = font != nullptr ? static_cast<float>(font->LineHeight()) + 2.0f : 0.0f;
    const float t = size("HeaderLeftBottom")[1];
    draw.DrawImageNatural(x, y, image("HeaderLeftTop"), color);
    draw.DrawImageNatural(x + e + c, y, image("HeaderRightTop"), color);
    draw.DrawImageSized(x + e, y, c, m, image("HeaderTopCenter"), color);
    draw.DrawImageSized(x, y + m, e, f, image("HeaderLeftCenter"), color);
    draw.DrawImageSized(x + e + c, y + m, g, f, image("HeaderRightCenter"), color);
    draw.DrawImageSized(x + e, y + m, c, f, image("HeaderCenter"), color);
    draw.DrawImageSized(x + e, y + m + f, c, t, image("HeaderBottomCenter"), color);
    draw.DrawImageNatural(x, y + m + f, image("HeaderLeftBottom"), color);
    draw.DrawImageNatural(x + e + c, y + m + f, image("HeaderRightBottom"), color);
    body = y + TitleHeight();
  }
  const float u = size("LeftTop")[1];
  const float v = size("LeftBottom")[1];
  // The stretched height between the body's upper and lower edges. With h 200, a title of 22 and
  // edges of 4 this is 170, the same as VisibleHeight.
  const float k = y + h - body - u - v;
  draw.DrawImageNatural(x, body, image(titleVisible_ ? "LeftTopWithTitle" : "LeftTop"), color);
  draw.DrawImageNatural(x + e + c, body, image(titleVisible_ ? "RightTopWithTitle" : "RightTop"),
                        color);
  draw.DrawImageNatural(x, y + h - v, image("LeftBottom"), color);
  draw.DrawImageNatural(x + e + c, y + h - v, image("RightBottom"), color);
  draw.DrawImageSized(x + e, body, c, u, image("TopCenter"), color);
  draw.DrawImageSized(x + e, body + u, c, k, image("Center"), color);
  draw.DrawImageSized(x + e, y + h - v, c, v, image("BottomCenter"), color);
  draw.DrawImageSized(x, body + u, e, k, image("LeftCenter"), color);
  draw.DrawImageSized(x + e + c, body + u, g, k, image("RightCenter"), color);
  if (thumbSize_ > 0.0f) {
    const uint32_t thumbColor = draggingThumb_ ? 0xFF000000u : color;
    // The same mapping as the hit test in OnMouseButtonDown: the free part of the track times the
    // position. With k 170, size 0.5 and position 1 the thumb starts 85 below the track's top.
    const float q = (k - thumbSize_ * k) * scrollPos_ + body + u;
    const float topH = size("ScrollBarTop")[1];
    draw.DrawImageNatural(x + e + c, q, image("ScrollBarTop"), thumbColor);
    draw.DrawImageSized(x + e + c, q + topH, size("ScrollBarCenter")[0], thumbSize_ * k,
                        image("ScrollBarCenter"), thumbColor);
    draw.DrawImageNatural(x + e + c, q + topH + thumbSize_ * k, image("ScrollBarBottom"),
                          thumbColor);
  }
}

void BaseListboxWidget::DrawTitles(WidgetDrawContext& draw) const {
  IRenderFont* const font = GetSizedFont();
  const StyledWidgetClass* const styled = StyledClass();
  if (!titleVisible_ || font == nullptr || styled == nullptr) return;
  const int32_t normal = StateNumber("Normal");
  const auto size = [&](const char* item) { return ItemSize(normal, styled->FindItem(item)); };
  const auto [screenX, screenY] = GetScreenPos();
  const WidgetRect rect = PixelRect(Widget::GetRect());
  const float inner = rect.w - size("LeftTop")[0] - size("RightTop")[0];
  const float lineHeight = static_cast<float>(font->LineHeight()) + 2.0f;
  const bool pixels = (GetFlags() & HEXACTSIZE) != 0;
  float sum = 0.0f;
  for (const ListColumn& column : columns_) {
    if (!column.title.empty()) {
      // Cut to whole pixels, so text doesn't start between two of them.
      const float x = std::trunc(size("LeftTop")[0] + screenX + sum);
      const float y = std::trunc(size("HeaderLeftTop")[1] + screenY) + 1.0f;
      if (BeginText(draw, {x, y, inner, lineHeight})) {
        font->RenderText(draw.target, x, y, column.title.c_str(),
                         static_cast<int32_t>(column.title.size()), CurrentTextColor(), 0, 1.0f,
                         1.0f);
        // EndText belongs to a BeginText that returned true, so it stays inside the branch.
        font->EndText(draw.target);
      }
    }
    // Advances for untitled columns too, with the same width rule as ColumnRect, so that each
    // title starts above its own column.
    sum += (pixels ? column.width : column.width * rect.w / 100.0f) + size("Separator")[0];
  }
}

void BaseListboxWidget::DrawSelection(WidgetDrawContext& draw, float rowHeight, int32_t state,
                                      uint32_t color) const {
  const StyledWidgetClass* const styled = StyledClass();
  WidgetStyle* const style = GetStyle();
  if (styled == nullptr || style == nullptr || state < 0 || selectedRow_ == -1) return;
  const int32_t highlight = style->GetItemImage(state, styled->FindItem("Highlight"));
  // Distance from the column's top: selected row 5 with top row 3 and rows of 20 gives 40.
  const float m = static_cast<float>(selectedRow_ - topRow_) * rowHeight;
  for (size_t n = 0; n < columns_.size(); ++n) {
    // A selected column of -1 highlights the row across all columns.
    if (selectedColumn_ != -1 && static_cast<size_t>(selectedColumn_) != n) continue;
    const WidgetRect column = ColumnRect(static_cast<int32_t>(n));
    // A row cut by the lower edge gets a shorter highlight: 10 instead of 20 when the column is 50
    // high and the row starts at 40. Rows scrolled out above or below are skipped.
    const float height = std::min(rowHeight, column.h - m);
    if (m < 0.0f || height <= 0.0f) continue;
    draw.DrawImageSized(column.x, column.y + m, column.w, height, highlight, color);
  }
}

void BaseListboxWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  // Must come before DrawFrame, which reads the thumb's size and position.
  SettleScrollBar();
  const WidgetRect rect = PixelRect(Widget::GetRect());
  BeginStyleDraw(*draw);
  DrawFrame(*draw, rect, FrameState(), draw->color);
  const WidgetManager* const manager = GetManager();
  // The focus frame is laid over the ordinary one, and only for a style that defines that state.
  if (StyleDefines("Focus") && manager != nullptr && manager->GetFocus() == this)
    DrawFrame(*draw, rect, StateNumber("Focus"), draw->color);
  // Comes before DrawTitles, which renders its text directly to the target.
  draw->Flush();
  DrawTitles(*draw);
}

// ---- Rows of one height ------------------------------------------------------------------------

float SimpleListboxWidget::GetContentHeight() const {
  return static_cast<float>(GetNumItems()) * GetRowHeight();
}

void SimpleListboxWidget::UpdateScrollBar() {
  const float rowHeight = GetRowHeight();
  // Covers a height of zero and NaN, neither of which can be divided by: the thumb then fills the
  // bar at position 0.
  if (!(rowHeight > 0.0f)) {
    SetScrollBar(1.0f, 0.0f);
    return;
  }
  const float content = GetContentHeight();
  const float visibleRows = VisibleHeight() / rowHeight;
  // With 20 rows of 10 and 50 visible, the thumb is 50 / 200 = 0.25. The divisor below is 20 - 5 =
  // 15, so top row 3 stands at 0.2.
  const float thumb = content > rowHeight * visibleRows ? rowHeight * visibleRows / content : 1.0f;
  const float divisor = static_cast<float>(GetNumItems()) - visibleRows;
  // When all rows fit the divisor is zero or less, and the position stays 0.
  const float position = divisor > 0.0f ? static_cast<float>(GetTopRow()) / divisor : 0.0f;
  // Visible rows may be fractional: 20 rows with 5.5 in view and top row 15 give 15 / 14.5, which
  // is cut to 1.
  SetScrollBar(std::clamp(thumb, 0.0f, 1.0f), std::clamp(position, 0.0f, 1.0f));
}

// Scrolls no further than needed. With top row 3 and 5 rows shown, row 9 makes the top 5, row 1
// makes it 1, and rows 3 to 7 change nothing.
void SimpleListboxWidget::EnsureVisible(int32_t row) {
  const int32_t top = GetTopRow();
  int32_t newTop = top;
  const float rowHeight = GetRowHeight();
  if (row < top) {
    newTop = row;
  } else if (!IsEmpty() && rowHeight > 0.0f) {
    // A view lower than a row still shows the row asked for at its top.
    const int32_t shown = std::max(static_cast<int32_t>(VisibleHeight() / rowHeight), 1);
    if (row > top + shown - 1) newTop = row + 1 - shown;
  }
  if (newTop == top) return;
  // Stored first, since UpdateScrollBar reads the top row back.
  StoreTopRow(newTop);
  UpdateScrollBar();
  LayoutItems(newTop);
}

void SimpleListboxWidget::SelectRow(int32_t row, int32_t column) {
  WidgetEventItemSelected event(this);
  // The old selection is read before SetSelection replaces it. The event goes out last, so its
  // receivers find the new selection in place, and it is sent even when nothing changed.
  event.oldRow = GetSelectedRow();
  event.oldColumn = GetSelectedColumn();
  SetSelection(row, column);
  event.row = row;
  event.column = column;
  SendEvent(event);
}

}  // namespace zrn
