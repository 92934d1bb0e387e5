#pragma once
// The list of text rows: each row holds one cell slot per column it was
// made with, a slot empty or holding a text with its own colour and an
// opaque value of the caller's.
//
// The rows have a lock of their own, taken by every change and by the
// drawing. A row or slot that does not exist changes nothing and reads as
// empty; the list holds at most kMaxRows rows.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "widgets/listbox_widgets.h"

namespace zrn {

struct TextListCell {
  void* userData = nullptr;
  std::u16string text;
  uint32_t color = 0xFFFFFFFFu;
};

class TextListboxWidget : public SimpleListboxWidget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr size_t kMaxRows = 65536;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || SimpleListboxWidget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "TextListboxWidget"; }
  const TypeInfo* GetClassType() const override;

  void Draw(void* context) override;
  void LoadProperties(const BaseContainer& source) override;
  bool OnEvent(const WidgetEvent& event) override;
  bool OnMouseWheel(const WidgetEventMouseWheel& event) override;

  void PressAt(int32_t column, float x, float y) override;
  bool IsEmpty() const override { return rows_.empty(); }
  void ClearItems() override;
  void RemoveRow(int32_t row) override;
  int32_t GetNumItems() const override { return static_cast<int32_t>(rows_.size()); }
  float GetRowHeight() const override;

  // A row inserted before row (appended for -1 or the row count) with the
  // localised text in its slot column. Answers the new row's index when
  // appended with -1, else the row count; -1 when the list is full.
  int32_t AddItem(const char* text, void* userData, int32_t column, int32_t row);
  void SetItem(int32_t row, const char* text, void* userData, int32_t column);
  // UTF-8; empty for an empty or absent slot.
  std::string GetItem(int32_t row, int32_t column) const;
  void* GetItemData(int32_t row, int32_t column) const;
  void SetItemColor(int32_t row, int32_t column, uint32_t color);
  // The cell of a slot, null for an empty or absent one.
  const TextListCell* Cell(int32_t row, int32_t column) const;

 private:
  using Row = std::vector<std::optional<TextListCell>>;
  std::optional<TextListCell>* Slot(int32_t row, int32_t column);

  std::vector<Row> rows_;
  mutable std::mutex rowsLock_;
};

}  // namespace zrn
