/*
 * Fills list columns with items that own widgets, and lays out, scrolls, selects and draws them in
 * two ways. The base list keeps contents_, one vector of items per column, and ties an item's
 * widget to the list's children through AddChild and RemoveChild. The generic list counts rows
 * from a top row at one common height, while the universal list keeps a top per item, a total per
 * column and a scroll offset in pixels. PlaceItems turns that scroll state into shown, moved or
 * hidden widgets. Code that removes items must first drop the drag fields, which point at items
 * the columns own.
 */
#include "widgets/item_listbox_widgets.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "src/system/containers/base_container.h"
#include "widgets/ui_widget_classes.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo ItemListboxWidget::kTypeInfo{"ItemListboxWidget"};
const TypeInfo GenericListboxWidget::kTypeInfo{"GenericListboxWidget"};
const TypeInfo UniversalListboxWidget::kTypeInfo{"UniversalListboxWidget"};

namespace {

constexpr int32_t kItemListControlUp = 5;
constexpr int32_t kItemListControlDown = 6;

// A widget's height in whole screen pixels.
float ItemPixelHeight(const Widget* widget) {
  if (widget == nullptr) return 0.0f;
  const auto [y, h] = std::array<float, 2>{widget->GetScreenPos()[1], widget->GetScreenSize()[1]};
  // Both edges are rounded down and then subtracted, so the height depends on the position: y 10.6
  // with h 20.5 covers 31 - 10 = 21 pixels, y 10 with the same h covers 20. The 0.001 catches a
  // bottom edge that float error left just under a whole pixel, such as 29.9995.
  return std::floor(y + h + 0.001f) - std::floor(y);
}

}  // namespace

ListboxItem::~ListboxItem() {
  // An item destroys the widget it still holds; ReleaseWidget beforehand is how a widget outlives
  // its item. The field is emptied before Destroy runs, so nothing called from there finds the
  // widget through this item.
  if (Widget* const widget = std::exchange(widget_, nullptr)) widget->Destroy();
}

// ---- Columns of items -----------------------------------------------------------------------

ItemListboxWidget::ItemListboxWidget() {
  // The list starts with one column, so items can be added to column 0 before any layout is
  // loaded.
  ItemListboxWidget::SetNumColumns(1);
}

ItemListboxWidget::~ItemListboxWidget() {
  DropDragReferences();
  const ItemsHold lock(*this);
  // While items are being released RemoveChild skips its search, which would otherwise walk the
  // very columns being emptied.
  const ReleasingItems releasing(*this);
  // Destroying a list destroys its children before the list: every item
  // widget, a child while its item holds it, is gone already.
  if (GetChildren() == nullptr) {
    for (Column& column : contents_) {
      for (const auto& item : column.items) item->ReleaseWidget();
    }
  }
  contents_.clear();
}

// When a child leaves by another route than item removal, its item stays in the column without a
// widget. The pair of item and widget is remembered, so that AddChild can reunite them if the same
// widget returns, for example after a reordering of children. Only the latest leaver is
// remembered.
void ItemListboxWidget::RemoveChild(Widget* child) {
  if (child != nullptr && !releasingItems_) {
    const ItemsHold lock(*this);
    for (Column& column : contents_) {
      const auto owner = std::find_if(column.items.begin(), column.items.end(),
                                      [child](const auto& item) { return item->widget_ == child; });
      if (owner != column.items.end()) {
        (*owner)->ReleaseWidget();
        leftItem_ = owner->get();
        leftWidget_.Reset(child);
        break;
      }
    }
  }
  SimpleListboxWidget::RemoveChild(child);
}

void ItemListboxWidget::AddChild(Widget* child, bool updateNow) {
  // The left item is written under the tree's lock, by RemoveChild.
  const WidgetLock tree(GetManager());
  Item* back = nullptr;
  // Any add ends the memory, whether or not it is the widget that left, so the item is copied to a
  // local before ForgetLeftItem clears it.
  if (leftItem_ != nullptr) {
    if (child != nullptr && leftWidget_.Get() == child) back = leftItem_;
    ForgetLeftItem();
  }
  SimpleListboxWidget::AddChild(child, updateNow);
  // The item takes its widget back only if it is still without one and the base class really made
  // the widget a child of this list.
  if (back != nullptr && back->widget_ == nullptr && child->GetParent() == this) {
    const ItemsHold lock(*this);
    back->widget_ = child;
  }
}

ItemListboxWidget::Column* ItemListboxWidget::ContentOf(int32_t column) {
  if (column < 0 || static_cast<size_t>(column) >= contents_.size()) return nullptr;
  return &contents_[static_cast<size_t>(column)];
}

// The column comes first here, while GetItem takes the row first. Negative or too large numbers
// give null, so callers may pass a selection of -1 unchecked.
ListboxItem* ItemListboxWidget::ItemAt(int32_t column, int32_t row) const {
  if (column < 0 || static_cast<size_t>(column) >= contents_.size() || row < 0) return nullptr;
  const auto& items = contents_[static_cast<size_t>(column)].items;
  return static_cast<size_t>(row) < items.size() ? items[static_cast<size_t>(row)].get() : nullptr;
}

ListboxItem* ItemListboxWidget::GetItem(int32_t row, int32_t column) const {
  return ItemAt(column, row);
}

int32_t ItemListboxWidget::GetColumnItemCount(int32_t column) const {
  if (column < 0 || static_cast<size_t>(column) >= contents_.size()) return 0;
  return static_cast<int32_t>(contents_[static_cast<size_t>(column)].items.size());
}

// This is the unrounded screen height, unlike ItemPixelHeight; an item without a widget counts as
// 0.
float ItemListboxWidget::GetItemHeight(const Item& item) const {
  const Widget* const widget = item.widget_;
  return widget != nullptr ? widget->GetScreenSize()[1] : 0.0f;
}

bool ItemListboxWidget::IsEmpty() const {
  return std::all_of(contents_.begin(), contents_.end(),
                     [](const Column& column) { return column.items.empty(); });
}

// Columns may differ in length and the longest decides: with 3 and 5 items the list has 5 rows,
// and ItemAt gives null for rows 3 and 4 of the shorter column.
int32_t ItemListboxWidget::GetNumItems() const {
  size_t most = 0;
  for (const Column& column : contents_) most = std::max(most, column.items.size());
  return static_cast<int32_t>(most);
}

// Ownership passes to the list even on failure. A missing or full column destroys the item
// together with its widget, whereas the two refusals further down release the widget first and
// destroy just the item. The result is the new row, or -1.
int32_t ItemListboxWidget::AddItem(std::unique_ptr<Item> item, int32_t column) {
  if (item == nullptr) return -1;
  const ItemsHold lock(*this);
  Column* const content = ContentOf(column);
  if (content == nullptr || content->items.size() >= kMaxRows) return -1;
  float height = 0.0f;
  if (Widget* const widget = item->widget_) {
    // A widget of another item, or one the list cannot hold (itself, an
    // ancestor, another manager's), stays where it is and is not destroyed.
    if (widget->GetParent() == this) {
      item->ReleaseWidget();
      return -1;
    }
    // The widget is this item's now, whatever item it left.
    ForgetLeftItem();
    // With the left item forgotten the list's own AddChild adds nothing to
    // the tree's for a quiet leaf; a type derived from the list, whose
    // AddChild may, hears child events and so never appends quietly.
    if (!AppendQuietLeaf(*widget)) AddChild(widget, true);
    // AddChild returns nothing, so the parent pointer tells whether the widget was accepted.
    if (widget->GetParent() != this) {
      item->ReleaseWidget();
      return -1;
    }
    // The newcomer takes over the list's enabled state, whatever its own was.
    if (Disabled() != ((widget->GetFlags() & DISABLED) != 0)) {
      if (Disabled()) {
        widget->SetFlags(DISABLED);
      } else {
        widget->ClearFlags(DISABLED);
      }
    }
    height = widget->GetScreenSize()[1];
  }
  const auto row = static_cast<int32_t>(content->items.size());
  item->index = row;
  // With running tops an append needs no pass over the column: heights 20 and 30 get tops 0 and
  // 20, and totalHeight ends at 50, the top of the next item.
  if (runningTops_) {
    item->top = content->totalHeight;
    content->totalHeight += height;
  }
  content->items.push_back(std::move(item));
  // Appends in a row recompute the bar once, when it is next needed.
  MarkScrollBarStale();
  return row;
}

// Only forgets the drag and puts nothing back in place. That is why the callers that can interrupt
// a drag in a living list call EndDrag before this.
void ItemListboxWidget::DropDragReferences() {
  pendingItem_ = nullptr;
  draggedItem_ = nullptr;
  dragColumn_ = -1;
  dragDirection_ = 0;
  grabOffset_ = {0.0f, 0.0f};
}

void ItemListboxWidget::ClearItems() {
  // The drag's items go with the others, so the drag ends first.
  if (draggedItem_ != nullptr) EndDrag();
  DropDragReferences();
  // Scroll and selection are reset while the items still exist, so a lookup of the old row made on
  // the way still finds it.
  StoreTopRow(0);
  ResetScroll();
  SetSelection(-1, -1);
  {
    // The inner block ends the hold and the releasing mark before the scroll bar is updated. The
    // columns themselves stay, empty.
    const ItemsHold lock(*this);
    const ReleasingItems releasing(*this);
    for (Column& column : contents_) {
      column.items.clear();
      column.totalHeight = 0.0f;
    }
  }
  UpdateScrollBar();
}

// Takes the row out of each column long enough to have it; shorter columns are left alone. A
// negative row does nothing.
void ItemListboxWidget::RemoveRow(int32_t row) {
  if (row < 0) return;
  if (draggedItem_ != nullptr) EndDrag();
  DropDragReferences();
  {
    const ItemsHold lock(*this);
    const ReleasingItems releasing(*this);
    for (Column& column : contents_) {
      if (static_cast<size_t>(row) >= column.items.size()) continue;
      // The recomputation starts from the first item's top, so a new first item must inherit the
      // old one's. With heights 20, 30, 10 and tops 0, 20, 50, removing row 0 gives tops 0, 30 and
      // total 40; without the handover they would stay 20, 50 and 60.
      const float firstTop = column.items.front()->top;
      column.items.erase(column.items.begin() + row);
      if (!column.items.empty()) column.items.front()->top = firstTop;
      ItemsMoved(column);
    }
  }
  UpdateScrollBar();
  PlaceItems(true);
}

// Each call discards all items, even when the count does not change. A negative count gives no
// columns.
void ItemListboxWidget::SetNumColumns(int32_t count) {
  // Appends may have left the bar stale, so it is settled before the items it depends on
  // disappear.
  SettleScrollBar();
  SimpleListboxWidget::SetNumColumns(count);
  if (draggedItem_ != nullptr) EndDrag();
  DropDragReferences();
  const ItemsHold lock(*this);
  const ReleasingItems releasing(*this);
  contents_.clear();
  contents_.resize(static_cast<size_t>(std::max(count, 0)));
}

void ItemListboxWidget::LoadProperties(const BaseContainer& source) {
  SettleScrollBar();
  SimpleListboxWidget::LoadProperties(source);
  itemSpacer_ = source.GetInt("itemspacer", 0);
  itemOffsetLeft_ = source.GetInt("itemoffsetleft", 0);
  itemOffsetTop_ = source.GetInt("itemoffsettop", 0);
  // The base class has read the columns by now, and contents_ must match their number. Loading
  // properties therefore empties the list.
  SetNumColumns(static_cast<int32_t>(Columns().size()));
  PlaceItems(true);
}

void ItemListboxWidget::SetReorderEnabled(bool enabled) {
  if (!enabled && draggedItem_ != nullptr) EndDrag();
  if (!enabled) DropDragReferences();
  // Switching reordering off in mid-drag has already ended the drag above, so no drag field
  // outlives the permission.
  reorderEnabled_ = enabled;
}

// Rounds up, so a partly visible row counts: a view of 100 with rows of 30 shows 4. Without a
// usable row height all rows count as visible.
int32_t ItemListboxWidget::VisibleRowCount() const {
  const float rowHeight = GetRowHeight();
  if (!(rowHeight > 0.0f)) return GetNumItems();
  return static_cast<int32_t>(std::ceil(VisibleHeight() / rowHeight));
}

void ItemListboxWidget::AnimateOffset(Item& item) const {
  Widget* const widget = item.GetWidget();
  // The lifted item is excluded because PlaceDragged, not its slot, decides where it is.
  if (widget == nullptr || IsLiftedDrag(item)) return;
  const float d = item.offset;
  if (d != 0.0f) {
    // Every caller passes step 0, so an offset moves half a pixel a pass.
    constexpr float kStep = 0.0f;
    float e = kStep * 200.0f * (d - 0.9f * d);
    if (std::fabs(e) < 0.5f) e = std::copysign(0.5f, d);
    const float next = d - e;
    // An offset that would reach or cross zero stops at zero, so it cannot swing back and forth:
    // 1.2 goes to 0.7, 0.2 and then 0 instead of -0.3. The same holds for negative offsets.
    item.offset = (next > 0.0f) == (d > 0.0f) && next != 0.0f ? next : 0.0f;
    // Once home, the widget goes back to the ordinary sort order.
    if (item.offset == 0.0f) widget->SetSort(0, false);
  }
  const WidgetManager* const manager = GetManager();
  if ((widget->GetFlags() & DISABLED) != 0 && (manager == nullptr || manager->GetFocus() != widget))
    widget->ClearFlags(DISABLED);
}

// ---- Selection, focus and the wheel -----------------------------------------------------------

void ItemListboxWidget::SelectionHook(const WidgetEventItemSelected& event) {
  // Selection states are 0 for not selected, 1 for selected and 2 for selected while the list or
  // its parent has the focus. The old item is cleared first, so selecting the same cell again
  // still ends with the new state.
  if (event.oldRow != -1 && event.oldColumn != -1) {
    if (Item* const old = ItemAt(event.oldColumn, event.oldRow)) old->SetSelectionState(0);
  }
  if (event.row == -1) return;
  Item* const now = ItemAt(std::max(event.column, 0), event.row);
  if (now == nullptr) return;
  const WidgetManager* const manager = GetManager();
  const Widget* const focus = manager != nullptr ? manager->GetFocus() : nullptr;
  int32_t state = 1;
  // The list's own selection overrules the event: if it is empty by now, the item is marked as not
  // selected.
  if (GetSelectedRow() == -1) {
    state = 0;
  } else if (focus != nullptr && (focus == this || focus == GetParent())) {
    state = 2;
  }
  now->SetSelectionState(state);
}

bool ItemListboxWidget::OnEvent(const WidgetEvent& event) {
  // Events of child widgets pass through here too, hence the test on the sender. The hook does not
  // consume the event; the base class still gets it.
  if (event.widget == this && event.GetTypeInfo() == &WidgetEventItemSelected::kTypeInfo)
    SelectionHook(static_cast<const WidgetEventItemSelected&>(event));
  return SimpleListboxWidget::OnEvent(event);
}

bool ItemListboxWidget::IsSelfOrChild(const Widget* widget) const {
  return widget != nullptr && (widget == this || widget->GetParent() == this);
}

// Acts only when the focus crosses the border between the list with its children and the rest.
// Moving from one item widget to another changes nothing and returns false. A crossing returns
// true even with no item selected.
bool ItemListboxWidget::FocusHook(Widget* gaining, Widget* losing, int32_t state) {
  if (!IsSelfOrChild(gaining) || IsSelfOrChild(losing)) return false;
  if (Item* const selected = ItemAt(std::max(GetSelectedColumn(), 0), GetSelectedRow()))
    selected->SetSelectionState(state);
  return true;
}

bool ItemListboxWidget::OnFocus(const WidgetEventFocus& event) {
  const bool hooked = FocusHook(event.widget, event.other, 2);
  // The generic list answers a focus it marked on its item itself.
  if (hooked && IsKindOf(&GenericListboxWidget::kTypeInfo)) return true;
  return SimpleListboxWidget::OnFocus(event);
}

bool ItemListboxWidget::OnFocusLost(const WidgetEventFocusLost& event) {
  // The same hook serves the way out with the roles swapped: the first argument is the widget that
  // lost the focus, the second the one that gets it. State 1 keeps the item marked as selected
  // without focus.
  const bool hooked = FocusHook(event.widget, event.other, 1);
  if (hooked && draggedItem_ != nullptr) EndDrag();
  if (hooked && IsKindOf(&GenericListboxWidget::kTypeInfo)) return true;
  return SimpleListboxWidget::OnFocusLost(event);
}

bool ItemListboxWidget::StepSelection(int32_t row) {
  // At either end of the list the row does not change, and false leaves the wheel event unhandled.
  if (row == GetSelectedRow()) return false;
  SelectRow(row, 0);
  EnsureVisible(row);
  return true;
}

bool ItemListboxWidget::OnMouseWheel(const WidgetEventMouseWheel& event) {
  if (Disabled() || IsEmpty() || draggedItem_ != nullptr) return false;
  const int32_t last = GetNumItems() - 1;
  const int32_t selected = GetSelectedRow();
  // A wheel value below 1, zero included, moves down and others move up. With nothing selected,
  // -1, both directions arrive at row 0. The emptiness test above keeps last from being -1.
  return StepSelection(event.wheel < 1 ? std::min(selected + 1, last) : std::max(selected - 1, 0));
}

// ---- Drawing ----------------------------------------------------------------------------------

void ItemListboxWidget::HighlightItem(WidgetDrawContext& draw, float top, float height,
                                      int32_t state, uint32_t color) const {
  const StyledWidgetClass* const styled = StyledClass();
  WidgetStyle* const style = GetStyle();
  const int32_t column = GetSelectedColumn();
  if (styled == nullptr || style == nullptr || state < 0 || column < 0) return;
  const WidgetRect rect = ColumnRect(column);
  // Clips the highlight to the column. In a column 100 high, a row of 30 at top 80 shows 20; at
  // top -10 it also shows 20, drawn from the column's upper edge. Nothing is drawn for a row that
  // is wholly outside.
  const float shown = top >= 0.0f ? std::min(height, rect.h - top) : std::max(height + top, 0.0f);
  if (!(shown > 0.0f)) return;
  draw.DrawImageSized(rect.x, rect.y + std::max(top, 0.0f), rect.w, shown,
                      style->GetItemImage(state, styled->FindItem("Highlight")), color);
}

void ItemListboxWidget::Draw(void* context) {
  SimpleListboxWidget::Draw(context);
}

// ---- The generic list -------------------------------------------------------------------------

const TypeInfo* GenericListboxWidget::GetClassType() const {
  return &GenericListboxWidgetClass::kTypeInfo;
}

// The first item of the first column stands for all rows, so this list suits items of equal
// height. Unless VEXACTSIZE is set, the height shrinks with the safe zone: 20 pixels at 648 of 720
// lines become 18, and a spacer of 2 makes 20. An empty first column gives 0, which callers read
// as unknown.
float GenericListboxWidget::GetRowHeight() const {
  if (Contents().empty() || Contents().front().items.empty()) return 0.0f;
  float height = ItemPixelHeight(Contents().front().items.front()->GetWidget());
  const WidgetManager* const manager = GetManager();
  if ((GetFlags() & VEXACTSIZE) == 0 && manager != nullptr && manager->GetScreenSize()[1] > 0) {
    height *= static_cast<float>(manager->GetSafeZoneSize()[1]) /
              static_cast<float>(manager->GetScreenSize()[1]);
  }
  return height + static_cast<float>(GetItemSpacer());
}

int32_t GenericListboxWidget::RowAt(int32_t /*column*/, float y) const {
  const float rowHeight = GetRowHeight();
  const float rows = rowHeight > 0.0f ? y / rowHeight : 0.0f;
  // The clamp comes before the conversion to an integer, which is undefined for floats out of
  // range. With top row 4 and rows of 20, y 50 gives row 6. The result may lie outside the list,
  // so callers limit it themselves.
  return GetTopRow() + static_cast<int32_t>(std::floor(std::clamp(rows, -1.0f, 1.0e6f)));
}

std::array<float, 2> GenericListboxWidget::RowAndFraction(int32_t column, float y) const {
  const float rowHeight = GetRowHeight();
  const int32_t count = GetColumnItemCount(column);
  if (!(rowHeight > 0.0f) || count == 0) return {-1.0f, 0.0f};
  const float rows = std::clamp(y / rowHeight, -1.0f, 1.0e6f);
  const float whole = std::floor(rows);
  const int32_t row = std::clamp(GetTopRow() + static_cast<int32_t>(whole), 0, count - 1);
  // The row is limited to the column but the fraction comes from the unlimited position. With top
  // row 4 and rows of 20, y 50 gives row 6 and 0.5. A row of -1 means there is nothing to hit.
  return {static_cast<float>(row), rows - whole};
}

float GenericListboxWidget::SlotTop(int32_t /*column*/, int32_t row) const {
  // Rows above the top row get negative positions: row 2 under top row 4 with rows of 20 lies at
  // -40.
  return static_cast<float>(row - GetTopRow()) * GetRowHeight();
}

float GenericListboxWidget::DragSpan(int32_t column, float columnHeight) const {
  // A short list bounds the drag by its rows: 3 rows of 20 in a column of 100 give 60.
  return std::min(columnHeight, GetRowHeight() * static_cast<float>(GetColumnItemCount(column)));
}

void GenericListboxWidget::PressAt(int32_t column, float /*x*/, float y) {
  if (Contents().empty() || Contents().front().items.empty()) return;
  // A press below the last row selects the last row. The check above guarantees at least one item,
  // without which the clamp would have its upper bound below its lower.
  const int32_t row = std::clamp(RowAt(column, y), 0, GetNumItems() - 1);
  SelectRow(row, column);
}

bool GenericListboxWidget::OnEvent(const WidgetEvent& event) {
  const int32_t count = GetNumItems();
  if (event.widget == this && event.GetTypeInfo() == &WidgetEventSliderChange::kTypeInfo &&
      count > 0) {
    const float position = static_cast<const WidgetEventSliderChange&>(event).position;
    const int32_t shown = VisibleRowCount();
    // The slider's position spans just the rows that do not fit: 10 rows with 4 shown at position
    // 0.5 give top row 3. If all fit, the top row is 0.
    SetTopRow(shown < count ? static_cast<int32_t>(static_cast<float>(count - shown) * position)
                            : 0);
    UpdateScrollBar();
  }
  return ItemListboxWidget::OnEvent(event);
}

void GenericListboxWidget::PlaceItems(bool hide) {
  const ItemsHold lock(*this);
  const WidgetManager* const manager = GetManager();
  float xScale = 1.0f;
  float yScale = 1.0f;
  if (manager != nullptr && manager->GetScreenSize()[0] > 0 && manager->GetScreenSize()[1] > 0) {
    if ((GetFlags() & HEXACTSIZE) == 0)
      xScale = static_cast<float>(manager->GetSafeZoneSize()[0]) /
               static_cast<float>(manager->GetScreenSize()[0]);
    if ((GetFlags() & VEXACTSIZE) == 0)
      yScale = static_cast<float>(manager->GetSafeZoneSize()[1]) /
               static_cast<float>(manager->GetScreenSize()[1]);
  }
  const WidgetRect own = PixelRect(GetRect());
  const int32_t top = std::max(GetTopRow(), 0);
  const int32_t last = std::min(top + VisibleRowCount() - 1, GetNumItems() - 1);
  const bool single = Contents().size() == 1;
  for (size_t n = 0; n < Contents().size(); ++n) {
    const auto& items = Contents()[n].items;
    const WidgetRect column = ColumnRect(static_cast<int32_t>(n));
    float x = 0.0f;
    // A single column keeps the x its first widget already has; with several columns x comes from
    // the column's place inside the list.
    if (single && !items.empty()) {
      const Widget* const first = items.front()->GetWidget();
      x = first != nullptr ? first->GetPos()[0] : 0.0f;
    } else if (!single) {
      x = (std::floor(column.x) - std::floor(own.x) + ItemOffsetLeft()) * xScale;
    }
    float y = std::floor(column.y) - std::floor(own.y) + ItemOffsetTop();
    for (int32_t row = 0; row < static_cast<int32_t>(items.size()); ++row) {
      Item& item = *items[static_cast<size_t>(row)];
      Widget* const widget = item.GetWidget();
      if (widget == nullptr) continue;
      // Rows outside the window do not advance y, so the first visible row lands at the column's
      // top. With hide false they keep whatever visibility they had.
      if (row < top || row > last) {
        if (hide) widget->Show(false);
        continue;
      }
      widget->Show(true);
      AnimateOffset(item);
      // A lifted item is not moved but still advances y below, which keeps its gap open. Scaling
      // is applied only here, so y itself runs in unscaled pixels.
      if (!IsLiftedDrag(item)) widget->SetPos(x, y * yScale + item.offset, true);
      y += ItemPixelHeight(widget) + static_cast<float>(GetItemSpacer());
    }
  }
  PlaceDragged();
}

void GenericListboxWidget::Draw(void* context) {
  ItemListboxWidget::Draw(context);
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const ItemsHold lock(*this);
  const float rowHeight = GetRowHeight();
  BeginStyleDraw(*draw);
  DrawSelection(*draw, rowHeight, FrameState(), draw->color);
  const WidgetManager* const manager = GetManager();
  const auto focus =
      manager != nullptr ? static_cast<uint32_t>(manager->FocusHighlight(*this)) : 0u;
  // The focus look is drawn over the normal selection with its alpha scaled by the manager's
  // highlight value, so it can fade; at 0 it is skipped.
  if (StyleDefines("Focus") && focus != 0)
    DrawSelection(*draw, rowHeight, StateNumber("Focus"), ScaleAlpha(draw->color, focus));
  draw->Flush();
}

// ---- The universal list -----------------------------------------------------------------------

const TypeInfo* UniversalListboxWidget::GetClassType() const {
  return &UniversalListboxWidgetClass::kTypeInfo;
}

WidgetRect UniversalListboxWidget::GetRect() const {
  const WidgetRect screen = Widget::GetRect();
  if (GetStyle() == nullptr) return screen;
  const StyledWidgetClass* const styled = StyledClass();
  const int32_t state = FrameState();
  const float top = styled != nullptr ? ItemSize(state, styled->FindItem("LeftTop"))[1] : 0.0f;
  const float bottom =
      styled != nullptr ? ItemSize(state, styled->FindItem("LeftBottom"))[1] : 0.0f;
  const float y = std::floor(screen.y);
  const float title = TitleHeight();
  // The inner area, without title and borders. With y 10.4, h 100, title 20 and borders of 4, y
  // becomes 34 and the height 110 - 10 - 20 - 4 - 4 = 72. Rounding both outer edges first keeps
  // the result on whole pixels when title and borders are whole.
  return {std::floor(screen.x), y + title + top, screen.w,
          std::floor(screen.y + screen.h + 0.001f) - y - title - top - bottom};
}

// Guesses a row in proportion to y and walks to the right one, which needs tops in ascending
// order. With tops 0, 10, 60 and total 100, y 70 guesses row 1 and steps on to 2; with tops 0, 80,
// 90, it guesses 1 and steps back to 0. Positions above the content give row 0, positions below it
// -1.
int32_t UniversalListboxWidget::IndexIn(const Column& column, float y) {
  const auto& items = column.items;
  if (items.empty() || y > column.totalHeight) return -1;
  if (!(column.totalHeight > 0.0f)) return 0;
  const auto last = static_cast<int32_t>(items.size()) - 1;
  int32_t i =
      std::clamp(static_cast<int32_t>(static_cast<float>(last) * y / column.totalHeight), 0, last);
  const auto top = [&](int32_t at) { return items[static_cast<size_t>(at)]->top; };
  if (y > top(i)) {
    while (i < last && y >= top(i + 1)) ++i;
  } else {
    while (i > 0 && top(i) > y) --i;
  }
  return i;
}

int32_t UniversalListboxWidget::IndexAt(int32_t column, float y) const {
  if (column < 0 || static_cast<size_t>(column) >= Contents().size()) return -1;
  return IndexIn(Contents()[static_cast<size_t>(column)], y);
}

// The first item's top is taken as given, not reset to 0, and the rest follow from it. Indexes are
// renumbered in the same pass, so this must run after any change of order, removal or height.
void UniversalListboxWidget::RecomputeColumn(Column& column) const {
  auto& items = column.items;
  if (items.empty()) {
    column.totalHeight = 0.0f;
    return;
  }
  items.front()->index = 0;
  // A running sum: each top is read back from no item.
  float top = items.front()->top;
  for (size_t n = 1; n < items.size(); ++n) {
    top += GetItemHeight(*items[n - 1]);
    items[n]->top = top;
    items[n]->index = static_cast<int32_t>(n);
  }
  column.totalHeight = top + GetItemHeight(*items.back());
}

void UniversalListboxWidget::RecomputeTops() {
  // The bar stays as the appends left it, as the totals change.
  SettleScrollBar();
  const ItemsHold lock(*this);
  for (Column& column : Contents()) RecomputeColumn(column);
}

void UniversalListboxWidget::ItemsMoved(Column& column) {
  // Settling has to come before the recomputation, as it still refers to the old totals.
  SettleScrollBar();
  RecomputeColumn(column);
}

float UniversalListboxWidget::GetContentHeight() const {
  float most = 0.0f;
  for (const Column& column : Contents()) most = std::max(most, column.totalHeight);
  return most;
}

void UniversalListboxWidget::UpdateScrollBar() {
  const float content = GetContentHeight();
  const float view = VisibleHeight();
  if (view < content) {
    // The first value is the visible share, the second the position: content 400, view 100 and
    // offset 150 give 0.25 and 0.5. In this branch content exceeds view, so neither division is by
    // zero.
    SetScrollBar(std::clamp(view / content, 0.0f, 1.0f),
                 std::clamp(scrollOffset_ / (content - view), 0.0f, 1.0f));
  } else {
    // Everything fits: no thumb.
    SetScrollBar(0.0f, 1.0f);
  }
}

int32_t UniversalListboxWidget::RowAtPoint(float x, float y) const {
  if (Contents().empty() || x < ColumnRect(0).x) return -1;
  for (size_t n = 0; n < Contents().size(); ++n) {
    const WidgetRect rect = ColumnRect(static_cast<int32_t>(n));
    // The right and lower edges are excluded, so a point on the border of two adjoining columns
    // belongs to one of them. Adding the scroll offset turns the place in the view into a place in
    // the content.
    if (x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h)
      return IndexIn(Contents()[n], y - rect.y + scrollOffset_);
  }
  return -1;
}

void UniversalListboxWidget::PressAt(int32_t column, float /*x*/, float y) {
  const int32_t row = IndexAt(column, y + scrollOffset_);
  // A press below the content leaves the selection alone, and a press on the selected cell does
  // not select it again.
  if (row == -1 || (row == GetSelectedRow() && column == GetSelectedColumn())) return;
  SelectRow(row, column);
}

void UniversalListboxWidget::EnsureVisible(int32_t row) {
  if (IsEmpty() || row < 0) return;
  const int32_t top = GetTopRow();
  int32_t column = GetSelectedColumn();
  if (column == -1) {
    const size_t needed = static_cast<size_t>(row < top ? top : row);
    // Without a selected column, the last column long enough to hold both this row and the top row
    // is used.
    for (size_t n = Contents().size(); n-- > 0;) {
      if (Contents()[n].items.size() > needed) {
        column = static_cast<int32_t>(n);
        break;
      }
    }
  }
  const Item* const item = ItemAt(column, row);
  if (item == nullptr) return;
  const float view = VisibleHeight();
  const float height = GetItemHeight(*item);
  const float bottom = item->top + height;
  // A row at or above the top row is aligned with the upper edge, and so is one taller than the
  // view, whose beginning would otherwise be cut off. A lower row scrolls just far enough: bottom
  // 260 in a view of 100 gives offset 160. A row already in view causes no new layout.
  if (row <= top || height > view) {
    StoreTopRow(row);
    scrollOffset_ = item->top;
  } else if (bottom > scrollOffset_ + view) {
    scrollOffset_ = bottom - view;
    StoreTopRow(IndexAt(column, scrollOffset_));
  } else {
    return;
  }
  UpdateScrollBar();
  PlaceItems(true);
}

bool UniversalListboxWidget::OnEvent(const WidgetEvent& event) {
  if (event.widget == this && event.GetTypeInfo() == &WidgetEventSliderChange::kTypeInfo &&
      !IsEmpty()) {
    const float position = static_cast<const WidgetEventSliderChange&>(event).position;
    const float content = GetContentHeight();
    const float view = VisibleHeight();
    if (view > content) {
      StoreTopRow(0);
      scrollOffset_ = 0.0f;
    } else {
      scrollOffset_ = (content - view) * position;
      const int32_t column = GetSelectedColumn();
      // Without a selected column there is no column to search, so -1 is stored and PlaceItems
      // replaces it with the first row it shows.
      StoreTopRow(column == -1 ? -1 : IndexAt(column, scrollOffset_));
    }
    PlaceItems(true);
    UpdateScrollBar();
  }
  return ItemListboxWidget::OnEvent(event);
}

bool UniversalListboxWidget::OnResize(const WidgetEventResize& event) {
  // A changed item height shifts all items below it, so the tops are computed anew. Resizes of
  // widgets that are not direct children do not matter here.
  if (event.widget != nullptr && event.widget->GetParent() == this) RecomputeTops();
  return false;
}

int32_t UniversalListboxWidget::RowAt(int32_t column, float y) const {
  return IndexAt(column, y + scrollOffset_);
}

std::array<float, 2> UniversalListboxWidget::RowAndFraction(int32_t column, float y) const {
  const float at = y + scrollOffset_;
  int32_t row = IndexAt(column, at);
  const int32_t count = GetColumnItemCount(column);
  // A point below the content counts as the last row, and the clamped fraction then becomes 1:
  // with the last item at top 60 and height 40, position 130 gives 1.75, limited to 1.
  if (row == -1 && count > 0) row = at < 0.0f ? 0 : count - 1;
  const Item* const item = ItemAt(column, row);
  if (item == nullptr) return {-1.0f, 0.0f};
  const float height = GetItemHeight(*item);
  const float fraction = height > 0.0f ? std::clamp((at - item->top) / height, 0.0f, 1.0f) : 0.0f;
  return {static_cast<float>(row), fraction};
}

float UniversalListboxWidget::SlotTop(int32_t column, int32_t row) const {
  const Item* const item = ItemAt(column, row);
  return item != nullptr ? item->top - scrollOffset_ : 0.0f;
}

float UniversalListboxWidget::DragSpan(int32_t column, float columnHeight) const {
  // The rows have no common height: the column's content bounds the drag.
  if (column < 0 || static_cast<size_t>(column) >= Contents().size()) return 0.0f;
  return std::min(columnHeight, Contents()[static_cast<size_t>(column)].totalHeight);
}

void UniversalListboxWidget::PlaceItems(bool hide) {
  const ItemsHold lock(*this);
  const WidgetRect own = GetRect();
  const float view = VisibleHeight();
  const bool single = Contents().size() == 1;
  for (size_t n = 0; n < Contents().size(); ++n) {
    const auto& items = Contents()[n].items;
    // A column shorter than the scroll offset has no first row; its widgets are then all hidden if
    // hide is set.
    const int32_t first = IndexIn(Contents()[n], scrollOffset_);
    if (first != -1 && GetTopRow() == -1) StoreTopRow(first);
    const WidgetRect column = ColumnRect(static_cast<int32_t>(n));
    const float x = single ? 0.0f : std::floor(column.x) - std::floor(own.x) + ItemOffsetLeft();
    // The first row usually starts above the view: top 60 at offset 75 begins 15 pixels higher
    // than the column.
    float y = first == -1 ? 0.0f
                          : std::floor(column.y) - std::floor(own.y) + ItemOffsetTop() +
                                items[static_cast<size_t>(first)]->top - scrollOffset_;
    bool placing = first != -1;
    for (int32_t row = 0; row < static_cast<int32_t>(items.size()); ++row) {
      Item& item = *items[static_cast<size_t>(row)];
      Widget* const widget = item.GetWidget();
      if (widget == nullptr) continue;
      // Tops ascend, so once a row begins below the view no later one can be visible and placing
      // stays off.
      if (placing && row >= first && item.top >= scrollOffset_ + view) placing = false;
      if (!placing || row < first) {
        if (hide) widget->Show(false);
        continue;
      }
      widget->Show(true);
      AnimateOffset(item);
      if (!IsLiftedDrag(item)) widget->SetPos(x, y + item.offset, true);
      y += GetItemHeight(item) + static_cast<float>(GetItemSpacer());
    }
  }
  PlaceDragged();
}

void UniversalListboxWidget::Draw(void* context) {
  ItemListboxWidget::Draw(context);
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const ItemsHold lock(*this);
  const Item* const selected = ItemAt(GetSelectedColumn(), GetSelectedRow());
  if (selected == nullptr) return;
  // The highlight's top is relative to the view and may be negative or beyond it; HighlightItem
  // does the clipping. Without a selected item the function has returned, so no focus look is
  // drawn either.
  const float top = selected->top - scrollOffset_;
  const float height = GetItemHeight(*selected);
  BeginStyleDraw(*draw);
  HighlightItem(*draw, top, height, FrameState(), draw->color);
  const WidgetManager* const manager = GetManager();
  const auto focus =
      manager != nullptr ? static_cast<uint32_t>(manager->FocusHighlight(*this)) : 0u;
  if (StyleDefines("Focus") && focus != 0)
    HighlightItem(*draw, top, height, StateNumber("Focus"), ScaleAlpha(draw->color, focus));
  draw->Flush();
}

}  // namespace zrn
