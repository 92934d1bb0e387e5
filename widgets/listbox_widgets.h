#pragma once
// The base of the list widgets: columns with titles and widths, an optional
// title row, a scroll bar in the right border, the selected row and column,
// the first visible row and the keyboard while the list has the focus.
//
// Neither class here is made from layouts; the text, generic and universal
// listboxes are. The scroll bar only reports its new position as a slider
// change event sent from the list, which each list type turns into its own
// first row. The base fields are guarded by the manager's lock alone. A list
// may mark its bar stale instead of recomputing it on every append: every
// read of the bar (its getters, the drawing, the pointer) recomputes it first.

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/keyboard_listener.h"
#include "widgets/ui_widget.h"

namespace zrn {

struct ListColumn {
  float width = 0.0f;
  std::u16string title;
};

class BaseListboxWidget : public UIWidget, public KeyboardListener {
 public:
  static const TypeInfo kTypeInfo;
  ~BaseListboxWidget() override;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || UIWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BaseListboxWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsControlClass() const override { return true; }

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;

  bool OnEvent(const WidgetEvent& event) override;
  bool OnClick(const WidgetEventClick& event) override;
  bool OnFocus(const WidgetEventFocus& event) override;
  bool OnFocusLost(const WidgetEventFocusLost& event) override;
  bool OnMouseMove(const WidgetEventMouseMove& event) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
  bool OnController(const WidgetEventController& event) override;
  bool OnKeyDown(int32_t key, int32_t modifier) override;
  bool OnChar(int32_t /*character*/) override { return false; }

  // What each list type fills in.
  virtual void UpdateScrollBar() = 0;
  // Selects the row at (x, y) relative to the column's rectangle.
  virtual void PressAt(int32_t column, float x, float y) = 0;
  virtual void LayoutItems(int32_t /*firstRow*/) {}
  virtual bool IsEmpty() const = 0;
  virtual void ClearItems() = 0;
  virtual void RemoveRow(int32_t row) = 0;
  virtual float GetContentHeight() const = 0;
  virtual void SetNumColumns(int32_t count);
  virtual int32_t GetNumItems() const = 0;
  virtual void EnsureVisible(int32_t row) = 0;
  virtual void SetTopRow(int32_t row);
  virtual int32_t GetTopRow() const { return topRow_; }
  // Selects the row and sends the item-selected event, changed or not.
  virtual void SelectRow(int32_t row, int32_t column) = 0;

  int32_t GetSelectedRow() const { return selectedRow_; }
  int32_t GetSelectedColumn() const { return selectedColumn_; }
  const std::vector<ListColumn>& Columns() const { return columns_; }
  float GetScrollPos() const {
    SettleScrollBar();
    return scrollPos_;
  }
  float GetThumbSize() const {
    SettleScrollBar();
    return thumbSize_;
  }
  bool IsDraggingThumb() const { return draggingThumb_; }
  int32_t GetLines() const { return lines_; }
  bool IsTitleVisible() const { return titleVisible_; }

  // The geometry the drawing and the pointer share, in pixels.
  float TitleHeight() const;
  float VisibleHeight() const;
  WidgetRect ColumnRect(int32_t column) const;
  WidgetRect ScrollBarRect() const;

 protected:
  int32_t FontPixelHeight() const override;
  // The frame state's number: "Disabled" while disabled, else "Normal".
  int32_t FrameState() const;
  bool Disabled() const { return (GetFlags() & DISABLED) != 0; }
  bool TookPress(int32_t button) const;
  // The highlight of the selected row, one row of rowHeight per row from
  // the first visible one, in the state with the colour.
  void DrawSelection(WidgetDrawContext& draw, float rowHeight, int32_t state, uint32_t color) const;
  void SetSelection(int32_t row, int32_t column) {
    selectedRow_ = row;
    selectedColumn_ = column;
  }
  void StoreTopRow(int32_t row) { topRow_ = row; }
  void SetScrollBar(float thumbSize, float scrollPos) {
    thumbSize_ = thumbSize;
    scrollPos_ = scrollPos;
    scrollBarStale_ = false;
  }
  // The bar is recomputed when it is next read or its inputs next change.
  void MarkScrollBarStale() { scrollBarStale_ = true; }
  // Recomputes a stale bar; the list itself is never a const object, so a
  // const reader may bring its bar up to date.
  void SettleScrollBar() const;

 private:
  // The image size of an item in the frame state.
  std::array<float, 2> FrameItem(const char* item) const;
  void ScrollTo(float y);
  void PressColumnAt(float x, float y);
  void DrawFrame(WidgetDrawContext& draw, const WidgetRect& rect, int32_t state,
                 uint32_t color) const;
  void DrawTitles(WidgetDrawContext& draw) const;

  std::vector<ListColumn> columns_{ListColumn{}};
  float scrollPos_ = 0.0f;
  float thumbSize_ = 1.0f;
  bool scrollBarStale_ = false;
  bool draggingThumb_ = false;
  float thumbGrab_ = 0.0f;
  int32_t lines_ = 5;
  bool titleVisible_ = false;
  int32_t topRow_ = 0;
  int32_t selectedRow_ = -1;
  int32_t selectedColumn_ = -1;
};

// A list whose rows are all one height.
class SimpleListboxWidget : public BaseListboxWidget {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BaseListboxWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "SimpleListboxWidget"; }

  void UpdateScrollBar() override;
  float GetContentHeight() const override;
  void EnsureVisible(int32_t row) override;
  void SelectRow(int32_t row, int32_t column) override;
  // 0 while the list has no row height (no sized font).
  virtual float GetRowHeight() const = 0;
  float GetVisibleHeight() const { return VisibleHeight(); }
};

}  // namespace zrn
