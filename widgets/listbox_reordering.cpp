// Reordering the items of a widget list: dragging an item with the left
// button, or moving the selected item while controller control 8 is held.
// Every step runs before the list's own handling of the same input.

#include <algorithm>
#include <cmath>

#include "widgets/item_listbox_widgets.h"
#include "widgets/widget_manager.h"

namespace zrn {

namespace {

constexpr int32_t kReorderControlUp = 5;
constexpr int32_t kReorderControlDown = 6;
constexpr int32_t kReorderControlLift = 8;
constexpr int32_t kLeftButton = 0;

// The sort and the DISABLED flag are set together and undone together, so a call with true needs a
// later one with false for the same widget. Null is accepted because an item may have no widget.
void LiftWidget(Widget* widget, bool lift) {
  if (widget == nullptr) return;
  widget->SetSort(lift ? 1 : 0, false);
  if (lift) {
    widget->SetFlags(DISABLED);
  } else {
    widget->ClearFlags(DISABLED);
  }
}

}  // namespace

// ---- The drag ---------------------------------------------------------------------------------

void ItemListboxWidget::StartPending(const WidgetEventMouseButtonDown& event) {
  const auto y = static_cast<float>(event.y);
  for (size_t n = 0; n < contents_.size(); ++n) {
    const WidgetRect column = ColumnRect(static_cast<int32_t>(n));
    if (y < column.y || y >= column.y + column.h) continue;
    Item* const item =
        ItemAt(static_cast<int32_t>(n), RowAt(static_cast<int32_t>(n), y - column.y));
    const Widget* const widget = item != nullptr ? item->GetWidget() : nullptr;
    if (widget == nullptr) return;
    // A press only records the item. The first OnMouseMove turns it into a drag, so a press and
    // release without a move leaves the order alone.
    pendingItem_ = item;
    dragColumn_ = static_cast<int32_t>(n);
    // Distance from the widget's corner to the pointer. A press at y 130 on a widget at 120 stores
    // 10, which DragTop subtracts again so that the widget doesn't jump to the pointer.
    grabOffset_ = {static_cast<float>(event.x) - widget->GetScreenPos()[0],
                   y - widget->GetScreenPos()[1]};
    return;
  }
}

// Returns the top the dragged item may take and how far the pointer asks beyond it. With limits
// 100 and 260, a wanted top of 275 gives {260, 15}; one of 90 gives {100, -10}; inside the limits
// the second value is 0.
std::array<float, 2> ItemListboxWidget::DragTop() const {
  if (draggedItem_ == nullptr) return {0.0f, 0.0f};
  const WidgetRect column = ColumnRect(dragColumn_);
  const float height = GetItemHeight(*draggedItem_);
  const float desired = static_cast<float>(lastPointer_[1]) - grabOffset_[1];
  const float lowest = column.y + ItemOffsetTop();
  // The max keeps the upper limit from falling under the lower one when the item is taller than
  // the span; std::clamp needs its limits in order.
  const float highest =
      std::max(column.y - ItemOffsetTop() + DragSpan(dragColumn_, column.h) - height, lowest);
  const float top = std::clamp(desired, lowest, highest);
  return {top, desired - top};
}

// Only the height follows the pointer: x is the widget's present screen position. The rectangle is
// worked out on the screen and converted, since SetPos is given local coordinates.
void ItemListboxWidget::PlaceDragged() const {
  if (draggedItem_ == nullptr) return;
  Widget* const widget = draggedItem_->GetWidget();
  if (widget == nullptr) return;
  const auto [x, y] = widget->GetScreenPos();
  const auto [w, h] = widget->GetScreenSize();
  const WidgetRect local = widget->ScreenToLocal({x, DragTop()[0], w, h});
  widget->SetPos(local.x, local.y, true);
}

void ItemListboxWidget::DragStep() {
  Column* const content = ContentOf(dragColumn_);
  if (content == nullptr || draggedItem_ == nullptr) return;
  const auto [top, overflow] = DragTop();
  // The sign of the overflow: 1 when held past the lower end, -1 past the upper end, 0 inside the
  // column.
  dragDirection_ = overflow > 0.0f ? 1 : (overflow < 0.0f ? -1 : 0);
  const auto& items = content->items;
  const auto found = std::find_if(items.begin(), items.end(),
                                  [&](const auto& item) { return item.get() == draggedItem_; });
  if (found == items.end()) return;
  const auto current = static_cast<int32_t>(found - items.begin());
  const WidgetRect column = ColumnRect(dragColumn_);
  const float relative = top - column.y;
  const float centre = relative + GetItemHeight(*draggedItem_) * 0.5f;
  const auto [under, fraction] = RowAndFraction(dragColumn_, centre);
  const auto target = static_cast<int32_t>(under);
  // A margin of a fifth of a row keeps the item from flipping back and forth at a row's edge.
  // Dragged down from row 2, its centre must reach 0.2 into row 3; dragged up, it must have come
  // to 0.8 of row 1 or less.
  const bool passes = target > current ? fraction >= 0.2f : fraction <= 0.8f;
  if (target >= 0 && target != current && passes) {
    // Pushed past the column's end the item moves at once, without sliding.
    MoveItemTo(dragColumn_, current, target,
               dragDirection_ != 0 ? 0.0f : SlideDistance(*draggedItem_));
  }
  // Where the item is held from its slot, so that it slides home when let go.
  const int32_t slot = target >= 0 && target != current && passes ? target : current;
  // Set after the move, because the distance is measured from the new slot: a relative top of 47
  // over a slot top of 40 leaves an offset of 7. MoveItemTo gives offsets only to the items passed
  // over, not to the dragged one.
  draggedItem_->offset = slot < GetTopRow() ? 0.0f : relative - SlotTop(dragColumn_, slot);
  if (slot != current) SelectRow(slot, dragColumn_);
}

// The pointer is copied first, since the widget must still be set down after DropDragReferences
// has run. Calling this without a drag only drops the references.
void ItemListboxWidget::EndDrag() {
  Item* const dragged = draggedItem_;
  DropDragReferences();
  if (dragged == nullptr) return;
  LiftWidget(dragged->GetWidget(), false);
  PlaceItems(true);
}

// Takes one item out and closes the gap, keeping the order of the others: A B C D moved from 0 to
// 2 becomes B C A D. Equal, negative or too large indexes change nothing.
void ItemListboxWidget::MoveItemTo(int32_t column, int32_t from, int32_t to, float distance) {
  // Held until the method returns, so ItemsMoved runs under it too.
  const ItemsHold lock(*this);
  Column* const content = ContentOf(column);
  if (content == nullptr || from == to || from < 0 || to < 0) return;
  auto& items = content->items;
  if (static_cast<size_t>(std::max(from, to)) >= items.size()) return;
  // The first item's top is carried over to whichever item ends up first, so the column starts
  // where it did before.
  const float firstTop = items.front()->top;
  const auto begin = items.begin();
  if (from < to) {
    // Offsets are given before the rotation, while the indexes still name the old order. The
    // passed items move up a slot, so a positive offset lets them start from their old places.
    for (int32_t n = from + 1; n <= to; ++n) items[static_cast<size_t>(n)]->offset = distance;
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  } else {
    // The mirror case: the passed items move down a slot and start above it, hence the minus.
    for (int32_t n = to; n < from; ++n) items[static_cast<size_t>(n)]->offset = -distance;
    std::rotate(begin + to, begin + from, begin + from + 1);
  }
  items.front()->top = firstTop;
  ItemsMoved(*content);
}

// Swaps the item at from with the one at row, where MoveItemTo would shift everything between.
// OnController calls it with neighbouring rows.
void ItemListboxWidget::MoveItemBy(int32_t column, int32_t row, int32_t from, float distance) {
  const ItemsHold lock(*this);
  Column* const content = ContentOf(column);
  if (content == nullptr || row < 0 || from < 0) return;
  auto& items = content->items;
  if (static_cast<size_t>(std::max(row, from)) >= items.size()) return;
  const float firstTop = items.front()->top;
  std::swap(items[static_cast<size_t>(row)], items[static_cast<size_t>(from)]);
  Item& moved = *items[static_cast<size_t>(row)];
  // After the swap the moved item stands at row. Going from 4 to 3 with distance 20 gives +20, so
  // it starts below its new slot, where it was; going down gives -20. The displaced item gets no
  // offset.
  moved.offset = row < from ? distance : -distance;
  if (Widget* const widget = moved.GetWidget(); widget != nullptr && moved.offset != 0.0f)
    widget->SetSort(1, false);
  // The displaced item may still be raised from an earlier move and must not stay so beside the
  // one moving now.
  if (Widget* const other = items[static_cast<size_t>(from)]->GetWidget();
      other != nullptr && other->GetSort() != 0)
    other->SetSort(0, false);
  items.front()->top = firstTop;
  ItemsMoved(*content);
}

// A selected column of -1 counts as column 0.
void ItemListboxWidget::LiftSelected(bool lift) {
  if (Item* const selected = ItemAt(std::max(GetSelectedColumn(), 0), GetSelectedRow()))
    LiftWidget(selected->GetWidget(), lift);
}

// ---- Input ------------------------------------------------------------------------------------

bool ItemListboxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  // Only a press on a direct child of the list can start a drag; a widget nested deeper inside an
  // item does not.
  if (reorderEnabled_ && event.button == kLeftButton && draggedItem_ == nullptr &&
      event.widget != nullptr && event.widget->GetParent() == this)
    StartPending(event);
  return SimpleListboxWidget::OnMouseButtonDown(event);
}

bool ItemListboxWidget::OnMouseMove(const WidgetEventMouseMove& event) {
  // Stored before DragStep, whose DragTop reads it.
  lastPointer_ = {event.x, event.y};
  if (reorderEnabled_) {
    if (pendingItem_ != nullptr && draggedItem_ == nullptr) {
      draggedItem_ = pendingItem_;
      pendingItem_ = nullptr;
      dragDirection_ = 0;
      LiftWidget(draggedItem_->GetWidget(), true);
    }
    if (draggedItem_ != nullptr) {
      DragStep();
      // Runs after DragStep, which may have changed both the order and the offsets.
      PlaceItems(true);
    }
  }
  return SimpleListboxWidget::OnMouseMove(event);
}

bool ItemListboxWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event) {
  if (event.button == kLeftButton) {
    pendingItem_ = nullptr;
    if (draggedItem_ != nullptr) EndDrag();
  }
  return SimpleListboxWidget::OnMouseButtonUp(event);
}

bool ItemListboxWidget::OnMouseLeave(const WidgetEventMouseLeave& event) {
  // Passing from the list to one of its own children is no leave. Only when the pointer enters
  // something outside does the drag end, without waiting for the button.
  if (draggedItem_ != nullptr && IsSelfOrChild(event.widget) && !IsSelfOrChild(event.entered))
    EndDrag();
  return SimpleListboxWidget::OnMouseLeave(event);
}

bool ItemListboxWidget::OnController(const WidgetEventController& event) {
  if (Disabled() || IsEmpty()) return SimpleListboxWidget::OnController(event);
  const int32_t selected = GetSelectedRow();
  if (event.value == 1 &&
      (event.control == kReorderControlUp || event.control == kReorderControlDown)) {
    // Clamped to the list: up from row 0 stays at 0 and goes on to the handling below. With
    // nothing selected (-1), both directions give row 0.
    const int32_t row = event.control == kReorderControlUp
                            ? std::max(selected - 1, 0)
                            : std::max(std::min(selected + 1, GetNumItems() - 1), 0);
    if (row != selected) {
      const WidgetManager* const manager = GetManager();
      // The held controls are a bit mask, so control 8 is tested with 1 << 8.
      const bool held =
          manager != nullptr && (manager->GetHeldControls() & (1u << kReorderControlLift)) != 0;
      if (reorderEnabled_ && held && selected != -1) {
        const int32_t top = GetTopRow();
        // A slide is used only when the target row is in view. With top row 2 and 5 visible rows
        // that means rows 2 to 6; elsewhere the distance is 0.
        const bool shown = row >= top && row <= top + VisibleRowCount() - 1;
        MoveItemBy(std::max(GetSelectedColumn(), 0), row, selected, shown ? GetRowHeight() : 0.0f);
      }
      // Selected after the move, when the moved item already stands at this row.
      SelectRow(row, 0);
      EnsureVisible(row);
      return true;
    }
  }
  // Value 1 lifts the selected item and any other value sets it down. With no selection the event
  // goes to the base class.
  if (reorderEnabled_ && event.control == kReorderControlLift && selected != -1) {
    LiftSelected(event.value == 1);
    return true;
  }
  return SimpleListboxWidget::OnController(event);
}

}  // namespace zrn
