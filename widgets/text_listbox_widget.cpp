/*
 * Keeps rows of optional text cells, and maps presses, wheel turns and scroll positions to row
 * indices. Changes to the rows run under rowsLock_, which Draw also holds while it walks them; the
 * scroll bar is updated after the lock is released. A row gets its slots from the column count at
 * the time it is added, so code that reads a cell checks the row's own size. Row height comes from
 * the sized font, and presses, scrolling and drawing must agree on it.
 */
#include "widgets/text_listbox_widget.h"

#include <algorithm>
#include <cmath>

#include "widgets/widget_localize.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo TextListboxWidget::kTypeInfo{"TextListboxWidget"};

const TypeInfo* TextListboxWidget::GetClassType() const {
  return &TextListboxWidgetClass::kTypeInfo;
}

// The two extra pixels are spacing between lines. Zero means no font, and callers test for it
// before dividing.
float TextListboxWidget::GetRowHeight() const {
  const IRenderFont* const font = GetSizedFont();
  return font != nullptr ? static_cast<float>(font->LineHeight()) + 2.0f : 0.0f;
}

// ---- Rows -------------------------------------------------------------------------------------

std::optional<TextListCell>* TextListboxWidget::Slot(int32_t row, int32_t column) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size() || column < 0) return nullptr;
  Row& cells = rows_[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < cells.size() ? &cells[static_cast<size_t>(column)] : nullptr;
}

const TextListCell* TextListboxWidget::Cell(int32_t row, int32_t column) const {
  // The cast lets the const reader share Slot's bounds checks; nothing is written through the
  // pointer.
  auto* const slot = const_cast<TextListboxWidget*>(this)->Slot(row, column);
  return slot != nullptr && slot->has_value() ? &**slot : nullptr;
}

// With three rows present, row -1 appends and answers 3, while row 3 also appends but answers 4,
// the new count. Row 1 inserts, moves the later rows up one index and answers 4. A row outside the
// list answers -1.
int32_t TextListboxWidget::AddItem(const char* text, void* userData, int32_t column, int32_t row) {
  {
    const std::lock_guard<std::mutex> lock(rowsLock_);
    if (rows_.size() >= kMaxRows) return -1;
    const auto count = static_cast<int32_t>(rows_.size());
    const bool append = row == -1 || row == count;
    // A row outside the list is refused rather than placed somewhere else.
    if (!append && (row < 0 || row > count)) return -1;
    // A column outside the list still adds the row, with its slots empty. The colour is copied
    // into the cell, so a later change of the list's text colour does not reach it.
    Row cells(Columns().size());
    if (column >= 0 && static_cast<size_t>(column) < cells.size())
      cells[static_cast<size_t>(column)] =
          TextListCell{userData, LocalizeText(text), GetTextColor()};
    rows_.insert(append ? rows_.end() : rows_.begin() + row, std::move(cells));
  }
  // Runs outside the block above because anything it calls back that takes rowsLock_ would
  // otherwise block on this thread's own lock.
  UpdateScrollBar();
  const auto count = static_cast<int32_t>(rows_.size());
  return row == -1 ? count - 1 : count;
}

void TextListboxWidget::SetItem(int32_t row, const char* text, void* userData, int32_t column) {
  const std::lock_guard<std::mutex> lock(rowsLock_);
  std::optional<TextListCell>* const slot = Slot(row, column);
  if (slot == nullptr) return;
  // A filled cell keeps the colour it has; an empty slot becomes a new cell in the list's text
  // colour.
  if (slot->has_value()) {
    (*slot)->text = LocalizeText(text);
    (*slot)->userData = userData;
  } else {
    *slot = TextListCell{userData, LocalizeText(text), GetTextColor()};
  }
}

std::string TextListboxWidget::GetItem(int32_t row, int32_t column) const {
  const TextListCell* const cell = Cell(row, column);
  return cell != nullptr ? WidgetTextUtf8(cell->text) : std::string();
}

void* TextListboxWidget::GetItemData(int32_t row, int32_t column) const {
  const TextListCell* const cell = Cell(row, column);
  return cell != nullptr ? cell->userData : nullptr;
}

void TextListboxWidget::SetItemColor(int32_t row, int32_t column, uint32_t color) {
  const std::lock_guard<std::mutex> lock(rowsLock_);
  std::optional<TextListCell>* const slot = Slot(row, column);
  // An empty slot has nowhere to keep a colour, so the call is dropped and a later SetItem starts
  // from the list's colour.
  if (slot != nullptr && slot->has_value()) (*slot)->color = color;
}

void TextListboxWidget::RemoveRow(int32_t row) {
  {
    const std::lock_guard<std::mutex> lock(rowsLock_);
    if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
    rows_.erase(rows_.begin() + row);
  }
  UpdateScrollBar();
}

void TextListboxWidget::ClearItems() {
  {
    const std::lock_guard<std::mutex> lock(rowsLock_);
    rows_.clear();
  }
  // The top row and selection are indices into the rows just dropped, so both are reset before the
  // scroll bar is worked out again.
  StoreTopRow(0);
  SetSelection(-1, -1);
  UpdateScrollBar();
}

void TextListboxWidget::LoadProperties(const BaseContainer& source) {
  SimpleListboxWidget::LoadProperties(source);
  Update();
  // Loading leaves the list empty, so no row remains that was sized for the columns of an earlier
  // layout.
  ClearItems();
}

// ---- Input -----------------------------------------------------------------------------------

void TextListboxWidget::PressAt(int32_t column, float /*x*/, float y) {
  const float rowHeight = GetRowHeight();
  const auto count = static_cast<int32_t>(rows_.size());
  int32_t row = -1;
  if (count > 0) {
    const float at = rowHeight > 0.0f ? y / rowHeight + static_cast<float>(GetTopRow())
                                      : static_cast<float>(GetTopRow());
    // With rows 20 high, y at 50 and top row 3, at is 5.5 and row 5 is chosen. The inner clamp
    // keeps the float within int32_t, since converting a larger one is undefined; 2147483520 is
    // the largest float below 2^31. A press below the last row selects the last row.
    row = std::clamp(static_cast<int32_t>(std::trunc(std::clamp(at, -1.0f, 2147483520.0f))), 0,
                     count - 1);
  }
  SelectRow(row, column);
}

bool TextListboxWidget::OnEvent(const WidgetEvent& event) {
  if (event.GetTypeInfo() == &WidgetEventSliderChange::kTypeInfo && !rows_.empty()) {
    const float position = static_cast<const WidgetEventSliderChange&>(event).position;
    const auto count = static_cast<int32_t>(rows_.size());
    const float rowHeight = GetRowHeight();
    const int32_t shown =
        rowHeight > 0.0f ? static_cast<int32_t>(GetVisibleHeight() / rowHeight) : count;
    // With 10 rows of which 4 fit, a position of 0.5 gives a top row of 3. When all rows fit, or
    // there is no row height, the top is 0.
    const int32_t top =
        shown < count
            ? static_cast<int32_t>(std::round(position * static_cast<float>(count - shown)))
            : 0;
    SetTopRow(std::clamp(top, 0, count - 1));
  }
  return SimpleListboxWidget::OnEvent(event);
}

bool TextListboxWidget::OnMouseWheel(const WidgetEventMouseWheel& event) {
  if (Disabled() || rows_.empty()) return false;
  const int32_t last = static_cast<int32_t>(rows_.size()) - 1;
  const int32_t selected = GetSelectedRow();
  // The wheel moves the selection by one row whatever its amount. With nothing selected (-1),
  // either direction selects row 0.
  const int32_t row = event.wheel < 1 ? std::min(selected + 1, last) : std::max(selected - 1, 0);
  if (row == selected) return false;
  SelectRow(row, GetSelectedColumn());
  EnsureVisible(row);
  return true;
}

// ---- Drawing ---------------------------------------------------------------------------------

void TextListboxWidget::Draw(void* context) {
  // The base draws before the lock is taken here, so it runs without rowsLock_ held.
  SimpleListboxWidget::Draw(context);
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr) return;
  const std::lock_guard<std::mutex> lock(rowsLock_);
  const float rowHeight = GetRowHeight();
  if (GetStyle() != nullptr) {
    BeginStyleDraw(*draw);
    DrawSelection(*draw, rowHeight, FrameState(), draw->color);
    const WidgetManager* const manager = GetManager();
    const auto focus =
        manager != nullptr ? static_cast<uint32_t>(manager->FocusHighlight(*this)) : 0u;
    if (StyleDefines("Focus") && focus != 0) {
      DrawSelection(*draw, rowHeight, StateNumber("Focus"), ScaleAlpha(draw->color, focus));
    }
    // Sends the selection out before the font draws straight to the target, so that the text lies
    // over it.
    draw->Flush();
  }
  IRenderFont* const font = GetSizedFont();
  if (font == nullptr || !(rowHeight > 0.0f)) return;
  const bool disabled = Disabled();
  for (size_t n = 0; n < Columns().size(); ++n) {
    const WidgetRect column = ColumnRect(static_cast<int32_t>(n));
    if (!BeginText(*draw, column)) return;
    int32_t k = 0;
    for (size_t row = static_cast<size_t>(std::max(GetTopRow(), 0));
         row < rows_.size() && 1.0f + static_cast<float>(k) * rowHeight < column.h; ++row, ++k) {
      const Row& cells = rows_[row];
      if (n >= cells.size() || !cells[n].has_value() || cells[n]->text.empty()) continue;
      const TextListCell& cell = *cells[n];
      const float y = std::trunc(column.y + 1.0f + static_cast<float>(k) * rowHeight);
      font->RenderText(draw->target, std::trunc(column.x), y, cell.text.c_str(),
                       static_cast<int32_t>(cell.text.size()),
                       disabled ? GetDisabledTextColor() : cell.color, 0, 1.0f, 1.0f);
    }
    font->EndText(draw->target);
  }
}

}  // namespace zrn
