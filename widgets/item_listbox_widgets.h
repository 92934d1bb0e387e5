#pragma once
// The lists whose rows are widgets: every row of a column is an item that
// owns a child widget of the list, placed, shown or hidden by the list.
//
// The generic list takes the first item's height for every row; the
// universal list stacks items of any height and scrolls by pixels, each
// item keeping its top within the column's content. Both can let the user
// reorder a column's items by dragging or with controller control 8 while
// reordering is enabled; moved items slide back into place by an offset
// that shrinks by half a pixel each layout pass. The drag's item pointers
// point into the columns and are cleared before any item is destroyed.
// Every change of the items and the drawing hold the tree's lock; a list
// outside any manager has a lock of its own for them.
//
// An item's widget, while the item holds it, is a child of its list: the
// list lets go of a widget that is destroyed or moved elsewhere (one linked
// straight back, as a change of its sort key does, goes back to its item),
// and a list destroyed with its children forgets their widgets, so no
// widget is destroyed twice and the items need no weak reference to it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "widgets/listbox_widgets.h"
#include "widgets/tree_mutex.h"
#include "widgets/widget_manager.h"

namespace zrn {

// A row of a list: its widget, destroyed with the item unless destroyed
// already, and where the list keeps it. The widget is alive when the item
// is made; from its append on, the list keeps the pointer true.
class ListboxItem {
 public:
  explicit ListboxItem(Widget* widget) : widget_(widget) {}
  virtual ~ListboxItem();
  ListboxItem(const ListboxItem&) = delete;
  ListboxItem& operator=(const ListboxItem&) = delete;
  // 0 not selected, 1 selected, 2 selected while the list has the focus.
  virtual void SetSelectionState(int32_t /*state*/) {}
  // Null once the widget is gone or has left the list.
  Widget* GetWidget() const { return widget_; }

  // The vertical slide added when the item is placed, animated back to 0.
  float offset = 0.0f;
  // The universal list's position of the item in its column and its top
  // within the column's content.
  int32_t index = 0;
  float top = 0.0f;

 private:
  friend class ItemListboxWidget;
  // Forgets the widget without destroying it.
  void ReleaseWidget() { widget_ = nullptr; }

  Widget* widget_;
};

// What the generic and universal lists share: columns of items, their
// placement inset and spacing, and item reordering.
class ItemListboxWidget : public SimpleListboxWidget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr size_t kMaxRows = 65536;
  using Item = ListboxItem;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || SimpleListboxWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ItemListboxWidget"; }
  ~ItemListboxWidget() override;

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnEvent(const WidgetEvent& event) override;
  bool OnFocus(const WidgetEventFocus& event) override;
  bool OnFocusLost(const WidgetEventFocusLost& event) override;
  bool OnMouseLeave(const WidgetEventMouseLeave& event) override;
  bool OnMouseMove(const WidgetEventMouseMove& event) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
  bool OnMouseWheel(const WidgetEventMouseWheel& event) override;
  bool OnController(const WidgetEventController& event) override;

  void LayoutItems(int32_t /*firstRow*/) override { PlaceItems(true); }
  bool IsEmpty() const override;
  void ClearItems() override;
  // Removes the row's item from every column that has it.
  void RemoveRow(int32_t row) override;
  void SetNumColumns(int32_t count) override;
  int32_t GetNumItems() const override;
  // A child that leaves the list takes its widget out of its item.
  void RemoveChild(Widget* child) override;
  void AddChild(Widget* child, bool updateNow) override;

  // The item becomes the column's last row, its widget a child of the
  // list. Answers its row; -1 (the item destroyed) for a column that does
  // not exist or a full column, and -1 for a widget that cannot become the
  // list's child or is one already (the item destroyed, the widget left
  // where it is).
  int32_t AddItem(std::unique_ptr<Item> item, int32_t column);
  // Null for a row or column that does not exist.
  Item* GetItem(int32_t row, int32_t column) const;
  int32_t GetColumnItemCount(int32_t column) const;
  // The item widget's height on screen; 0 once the widget is gone.
  float GetItemHeight(const Item& item) const;
  // Places the item widgets: the visible rows shown, the others hidden
  // with hide set; every placed item's slide offset moves toward 0.
  virtual void PlaceItems(bool hide) = 0;

  void SetReorderEnabled(bool enabled);
  bool IsReorderEnabled() const { return reorderEnabled_; }
  const Item* DraggedItem() const { return draggedItem_; }
  // The item a left press landed on while reordering, until the pointer
  // moves (a drag) or the button is released; null otherwise.
  const Item* PendingItem() const { return pendingItem_; }
  int32_t DragDirection() const { return dragDirection_; }
  int32_t GetItemSpacer() const { return itemSpacer_; }

 protected:
  ItemListboxWidget();

  struct Column {
    std::vector<std::unique_ptr<Item>> items;
    // The universal list's sum of its item heights.
    float totalHeight = 0.0f;
  };
  const std::vector<Column>& Contents() const { return contents_; }
  std::vector<Column>& Contents() { return contents_; }
  Column* ContentOf(int32_t column);
  // The tree's lock, which every path that adds or drops an item's widget
  // holds already; the list's own lock only while it has no manager.
  // Taken by every append, so it is one take and one release, inline.
  class ItemsHold {
   public:
    explicit ItemsHold(const ItemListboxWidget& list)
        : manager_(list.GetManager()), own_(manager_ == nullptr ? &list.itemsLock_ : nullptr) {
      if (manager_ != nullptr) {
        manager_->LockTree();
      } else {
        own_->lock();
      }
    }
    ~ItemsHold() {
      if (manager_ != nullptr) {
        manager_->UnlockTree();
      } else {
        own_->unlock();
      }
    }
    ItemsHold(const ItemsHold&) = delete;
    ItemsHold& operator=(const ItemsHold&) = delete;

   private:
    WidgetManager* const manager_;
    TreeMutex* const own_;
  };
  // While the list destroys items itself: their widgets leaving the list
  // need no look-up of their item.
  class ReleasingItems {
   public:
    explicit ReleasingItems(ItemListboxWidget& list)
        : list_(list), was_(std::exchange(list.releasingItems_, true)) {
      list.ForgetLeftItem();
    }
    ~ReleasingItems() { list_.releasingItems_ = was_; }
    ReleasingItems(const ReleasingItems&) = delete;
    ReleasingItems& operator=(const ReleasingItems&) = delete;

   private:
    ItemListboxWidget& list_;
    bool was_;
  };
  // Lists whose items are of their own heights call this once, when made:
  // each appended item's top is then the column's height before it, and
  // the column's height the sum of its items'. Read by every append, so a
  // flag, not a virtual call.
  void KeepRunningTops() { runningTops_ = true; }
  // A call after a column's items changed places or were removed.
  virtual void ItemsMoved(Column& /*column*/) {}
  virtual void ResetScroll() {}
  // The item under a content position y of the column rectangle; -1 none.
  virtual int32_t RowAt(int32_t column, float y) const = 0;
  // The row and the fraction of it under a position of the column.
  virtual std::array<float, 2> RowAndFraction(int32_t column, float y) const = 0;
  // The top of the row's slot relative to its column.
  virtual float SlotTop(int32_t column, int32_t row) const = 0;
  // How far a moved item of the column slides: the row height, or the
  // moved item's own height.
  virtual float SlideDistance(const Item& moved) const = 0;
  // The height a dragged item may move within, from the column top.
  virtual float DragSpan(int32_t column, float columnHeight) const = 0;
  // The visible row count, any fraction counted as a whole row.
  int32_t VisibleRowCount() const;
  // One layout pass's step of the item's slide offset; clears a lifted
  // item's DISABLED unless it is the focused widget.
  void AnimateOffset(Item& item) const;
  // The drag's screen top for the dragged item, and how far the pointer
  // asks past the bound.
  std::array<float, 2> DragTop() const;
  // Places the dragged item's widget at its drag position.
  void PlaceDragged() const;
  bool IsLiftedDrag(const Item& item) const { return &item == draggedItem_; }
  void HighlightItem(WidgetDrawContext& draw, float top, float height, int32_t state,
                     uint32_t color) const;
  // The column's item at row, or null.
  Item* ItemAt(int32_t column, int32_t row) const;
  float ItemOffsetLeft() const { return static_cast<float>(itemOffsetLeft_); }
  float ItemOffsetTop() const { return static_cast<float>(itemOffsetTop_); }

 private:
  bool StepSelection(int32_t row);
  void SelectionHook(const WidgetEventItemSelected& event);
  bool FocusHook(Widget* gaining, Widget* losing, int32_t state);
  bool IsSelfOrChild(const Widget* widget) const;
  // The reordering steps of each input, run before the list's own.
  void StartPending(const WidgetEventMouseButtonDown& event);
  void DragStep();
  void EndDrag();
  void DropDragReferences();
  void MoveItemTo(int32_t column, int32_t from, int32_t to, float distance);
  void MoveItemBy(int32_t column, int32_t row, int32_t from, float distance);
  void LiftSelected(bool lift);
  // The two are set and forgotten together.
  void ForgetLeftItem() {
    if (leftItem_ == nullptr) return;
    leftItem_ = nullptr;
    leftWidget_.Reset();
  }

  std::vector<Column> contents_;
  bool reorderEnabled_ = false;
  Item* pendingItem_ = nullptr;
  Item* draggedItem_ = nullptr;
  int32_t dragColumn_ = -1;
  int32_t dragDirection_ = 0;
  std::array<float, 2> grabOffset_{0.0f, 0.0f};
  std::array<int32_t, 2> lastPointer_{0, 0};
  int32_t itemSpacer_ = 0;
  int32_t itemOffsetLeft_ = 0;
  int32_t itemOffsetTop_ = 0;
  bool releasingItems_ = false;
  bool runningTops_ = false;
  // The item whose widget last left the list, and that widget while it lives.
  Item* leftItem_ = nullptr;
  WidgetRef leftWidget_;
  mutable TreeMutex itemsLock_;
};

// Rows of one height, the first item's.
class GenericListboxWidget : public ItemListboxWidget {
 public:
  static const TypeInfo kTypeInfo;
  GenericListboxWidget() = default;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ItemListboxWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "GenericListboxWidget"; }
  const TypeInfo* GetClassType() const override;
  // None of its event operations takes the update or a child event, which
  // every item laid out or appended would otherwise offer it.
  bool HearsUpdateEvents() const override { return !IsExactly<GenericListboxWidget>(); }
  bool HearsChildEvents() const override { return !IsExactly<GenericListboxWidget>(); }

  void Draw(void* context) override;
  bool OnEvent(const WidgetEvent& event) override;
  void PressAt(int32_t column, float x, float y) override;
  float GetRowHeight() const override;
  void PlaceItems(bool hide) override;

 protected:
  int32_t RowAt(int32_t column, float y) const override;
  std::array<float, 2> RowAndFraction(int32_t column, float y) const override;
  float SlotTop(int32_t column, int32_t row) const override;
  float SlideDistance(const Item& /*moved*/) const override { return GetRowHeight(); }
  float DragSpan(int32_t column, float columnHeight) const override;
};

// Items of any height stacked in their columns, scrolled by pixels.
class UniversalListboxWidget : public ItemListboxWidget {
 public:
  static const TypeInfo kTypeInfo;
  UniversalListboxWidget() { KeepRunningTops(); }
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ItemListboxWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "UniversalListboxWidget"; }
  const TypeInfo* GetClassType() const override;
  // None of its event operations takes the update or a child event, which
  // every item laid out or appended would otherwise offer it.
  bool HearsUpdateEvents() const override { return !IsExactly<UniversalListboxWidget>(); }
  bool HearsChildEvents() const override { return !IsExactly<UniversalListboxWidget>(); }

  // The content area the item widgets are laid out in.
  WidgetRect GetRect() const override;
  void Draw(void* context) override;
  bool OnEvent(const WidgetEvent& event) override;
  bool OnResize(const WidgetEventResize& event) override;
  void UpdateScrollBar() override;
  void PressAt(int32_t column, float x, float y) override;
  float GetContentHeight() const override;
  void EnsureVisible(int32_t row) override;
  float GetRowHeight() const override { return 0.0f; }
  void PlaceItems(bool hide) override;

  // Every column's tops again from its first item's, in order.
  void RecomputeTops();
  // The row under the screen point; -1 outside the columns or past the
  // last item.
  int32_t RowAtPoint(float x, float y) const;
  // The column's item whose content span holds y; -1 past the content.
  int32_t IndexAt(int32_t column, float y) const;
  float GetScrollOffset() const { return scrollOffset_; }

 protected:
  void ItemsMoved(Column& column) override;
  void ResetScroll() override { scrollOffset_ = 0.0f; }
  int32_t RowAt(int32_t column, float y) const override;
  std::array<float, 2> RowAndFraction(int32_t column, float y) const override;
  float SlotTop(int32_t column, int32_t row) const override;
  float SlideDistance(const Item& moved) const override { return GetItemHeight(moved); }
  float DragSpan(int32_t column, float columnHeight) const override;

 private:
  static int32_t IndexIn(const Column& column, float y);
  void RecomputeColumn(Column& column) const;

  float scrollOffset_ = 0.0f;
};

}  // namespace zrn
